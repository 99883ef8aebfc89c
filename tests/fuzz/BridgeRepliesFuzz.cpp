// Replies of any content from a peer on the bridge's port, read by the bridge client
// over a real loopback connection, held against the protocol's rules read here from the
// bytes: a reply is the bytes up to LF without one CR before it, at most 16384 of them
// (a longer one is an error that ends the connection); the device query's count is the
// first "|" field and the labels the fields behind it, a count beyond the labels the
// reply carries or beyond 100 devices is a protocol error; the selection is ready for
// "1"; data and the device's answer are the reply as it came.
#include "acquisition/link/BridgeClient.h"
#include "common/Helpers.h"
#include "platform/Codec.h"
#include "tests/fuzz/FuzzSupport.h"

#include <optional>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QTcpServer* g_server = nullptr;
constexpr int MaxDevices = 100;

// The next reply in the stream: its text, or nothing when none is complete yet; an
// error when the line is too long.
struct Next {
    bool Complete = false;
    bool TooLong = false;
    QString Text;
};

Next Take(QByteArray& stream) {
    Next n;
    const qsizetype lf = stream.indexOf('\n');
    if (lf < 0) {
        n.TooLong = stream.size() > TBridgeClient::MaxLineBytes + 1;
        return n;
    }
    QByteArray line = stream.left(lf);
    stream.remove(0, lf + 1);
    if (line.endsWith('\r')) line.chop(1);
    n.Complete = true;
    n.TooLong = line.size() > TBridgeClient::MaxLineBytes;
    n.Text = FromWin1252(line);
    return n;
}

// The fields of a reply as the word tokenizer sees them: empty fields are not seen.
QStringList Fields(const QString& reply) {
    return reply.split(u'|', Qt::SkipEmptyParts);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    g_server = new QTcpServer;
    if (!g_server->listen(QHostAddress::LocalHost, 0)) fuzz::Fail("no port for the peer");
    return 0;
}

// Input: one byte per request up to the first NUL (scan, device query, device choice,
// selection, data), then the bytes the peer sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const qsizetype nul = input.indexOf('\0');
    const QByteArray ops = nul < 0 ? QByteArray() : input.left(std::min<qsizetype>(nul, 32));
    QByteArray stream = nul < 0 ? input : input.mid(nul + 1);

    TBridgeClient client;
    QString logged;
    client.Log = [&logged](const QString& text) { logged = text; };
    client.ConnectBridge(QStringLiteral("127.0.0.1"), g_server->serverPort());
    if (!g_server->waitForNewConnection(5000)) fuzz::Fail("the client does not connect");
    std::unique_ptr<QTcpSocket> peer(g_server->nextPendingConnection());
    peer->write(stream);
    while (peer->bytesToWrite() > 0)
        if (!peer->waitForBytesWritten(5000)) fuzz::Fail("the peer cannot send");

    for (const char op : ops) {
        const Next next = Take(stream);
        if (!next.Complete && !next.TooLong) break; // the client would wait for the rest
        const int kind = uchar(op) % 5;
        QStringList devices = {QStringLiteral("before")};
        QString text = QStringLiteral("KR12-3456");
        std::optional<bool> result;
        bool error = false;
        try {
            switch (kind) {
            case 0:
                result = client.StartScan();
                break;
            case 1:
                result = client.QueryDevices(devices);
                break;
            case 2:
                result = client.SetDevice(text);
                break;
            case 3:
                result = client.GetSelection();
                break;
            default:
                result = client.GetData(text);
                break;
            }
        } catch (const BridgeError&) {
            error = true;
        }
        const QString detail = QStringLiteral("request %1, reply \"%2\"").arg(kind).arg(next.Text.left(200));
        if (next.TooLong) {
            fuzz::Check(error && !client.IsConnected(), "a reply longer than 16384 bytes is an error",
                        detail);
            break;
        }
        if (kind == 1) {
            const QStringList fields = Fields(next.Text);
            const int n = next.Text.size() > 1 && !fields.isEmpty() ? StrToIntLoose(fields[0]) : 0;
            if (n > MaxDevices) {
                fuzz::Check(error && !client.IsConnected(), "a count beyond 100 is an error", detail);
                fuzz::Check(devices == QStringList{QStringLiteral("before")}, "a wrong count adds no label",
                            detail);
                break;
            }
            fuzz::Check(!error, "a device list is no error", detail);
            QStringList expected = {QStringLiteral("before")};
            // Labels the reply lacks are empty ones.
            for (int i = 0; i < n; ++i)
                expected << (i + 1 < fields.size() ? fields[i + 1] : QString());
            fuzz::Check(devices == expected, "the count's labels are added in order", detail);
            fuzz::Check(*result == (n > 0), "a query finds devices when the count is above 0", detail);
            continue;
        }
        fuzz::Check(!error && client.IsConnected(), "a reply line is no error", detail);
        switch (kind) {
        case 0:
            fuzz::Check(*result && logged == next.Text, "the scan's reply is logged", detail);
            break;
        case 2:
            fuzz::Check(*result && text == next.Text, "the device choice takes the reply", detail);
            break;
        case 3:
            fuzz::Check(*result == (StrToIntLoose(next.Text) == 1), "the selection is ready for 1", detail);
            break;
        default:
            fuzz::Check(*result && text == next.Text, "data is the reply as it came", detail);
            break;
        }
    }
    client.DisconnectBridge();
    return 0;
}
