#include "platform/Codec.h"

#include <array>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// Debian's Qt knows this code page only through ICU, by name.
constexpr const char* kName = "windows-1252";

const std::array<char16_t, 256>& table() {
    static const std::array<char16_t, 256> t = [] {
        std::array<char16_t, 256> r{};
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder dec(kName);
        QString s = dec.isValid() ? dec(all) : QString();
        for (int i = 0; i < 256; ++i)
            r[i] = (s.size() == 256) ? s.at(i).unicode() : char16_t(i);
        // Bytes the code page leaves undefined map to the C1 control of the same value,
        // as Windows' own conversion does, so that every byte survives a round trip.
        for (int i = 0; i < 256; ++i)
            if (r[i] == 0xFFFD) r[i] = char16_t(i);
        return r;
    }();
    return t;
}
} // namespace

QChar Win1252Char(unsigned char byte) {
    return QChar(table()[byte]);
}

QString FromWin1252(const QByteArray& bytes) {
    const auto& t = table();
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(t[static_cast<unsigned char>(bytes[i])]);
    return out;
}

QByteArray ToWin1252(const QString& text) {
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> r;
        const auto& t = table();
        for (int i = 255; i >= 0; --i)
            r.insert(t[i], char(i));
        return r;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        auto it = reverse.constFind(u);
        out.append(it != reverse.constEnd() ? *it : '?');
    }
    return out;
}
