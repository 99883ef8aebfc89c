// MLDP notifications into the bridge's receive buffer, in pieces of any size, with the
// client taking lines between them: the buffer keeps to its limit, and every line handed
// out is one whole line of the received text, never pieces of two spliced together.
#include "bridge/TFormbtle.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(true);
    return 0;
}

// Input: pieces separated by 0xFF; a piece that starts with 0xFE is a take instead.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFormbtle form;
    const QList<QByteArray> pieces = fuzz::Bytes(data, size).split('\xff');
    QString received;
    auto take = [&] {
        const QString line = form.TakeLine();
        fuzz::Check(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds no line end");
        if (line.isEmpty()) return;
        // The whole lines received so far, without their LF.
        QSet<QString> whole;
        for (QString l : received.split(u'\r'))
            whole.insert(l.remove(u'\n'));
        fuzz::Check(whole.contains(line), "a line handed out is a whole received line", line);
    };
    for (const QByteArray& piece : pieces) {
        if (piece.startsWith('\xfe')) {
            take();
            continue;
        }
        const QString text = QString::fromLatin1(piece);
        received += text;
        form.AppendAnswer(text);
        fuzz::Check(form.answer.size() <= TFormbtle::AnswerLimit, "the buffer keeps to its limit");
    }
    for (int i = 0; i < 64; ++i)
        take();
    return 0;
}
