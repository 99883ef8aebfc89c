// Request lines of any content over the bridge's TCP protocol, through a real loopback
// connection to the command server: every request gets one ASCII reply line, and no
// request ends the connection (and with it the bridge) except a scan request whose
// time is no number, which ends it after its "OK".
#include "bridge/BleManager.h"
#include "bridge/BridgeGlobals.h"
#include "bridge/TFormbtle.h"
#include "bridge/TFormMain.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

QTcpSocket* g_client = nullptr;
int g_port = 0;

bool WaitUntil(const std::function<bool()>& done) {
    QDeadlineTimer limit(10000);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void Connect() {
    delete g_client;
    g_client = new QTcpSocket;
    g_client->connectToHost(QHostAddress::LocalHost, quint16(g_port));
    fuzz::Check(WaitUntil([] { return g_client->state() == QAbstractSocket::ConnectedState; }) &&
                    WaitUntil([] { return FormMain->IdTCPServer1.Connections() == 1; }),
                "the bridge takes a connection");
}

// Whether the request may be a scan request (its command word ends up "TCP_CMD_SCAN").
bool MayEnd(const QByteArray& request) {
    return request.toUpper().contains("TCP_CMD_SCAN");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("cfg")).toLocal8Bit());
    QFile script(dir.filePath(QStringLiteral("script")));
    if (!script.open(QIODevice::WriteOnly)) fuzz::Fail("the scripted peripheral cannot be written");
    script.close();
    qputenv("PONTOON_BLE_SCRIPT", script.fileName().toLocal8Bit());
    fuzz::StartApplication(true);
    BleManager::ResetCurrent();
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        g_port = probe.serverPort();
    }
    QSettings reg(QSettings::NativeFormat, QSettings::UserScope, "HVL", "Pontoon");
    reg.setValue("Port", QString::number(g_port));
    reg.sync();
    FormBTLE = new TFormbtle;
    FormMain = new TFormMain;
    fuzz::Check(FormMain->IdTCPServer1.Active(), "the bridge listens");
    // The timer carries out scans and opens on the Bluetooth side, which is no part of
    // the protocol; it stays off.
    FormMain->Timer1.stop();
    Connect();
    return 0;
}

// Input: the bytes a client sends, ended by one more LF; a last request after them
// shows whether the connection still serves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray sent = fuzz::Bytes(data, size);
    if (sent.size() > 2000) return 0; // well below the line limit, which ends a connection by design
    sent.append('\n');
    const QList<QByteArray> requests = sent.left(sent.size() - 1).split('\n');
    bool mayEnd = false;
    for (const QByteArray& r : requests)
        mayEnd = mayEnd || MayEnd(r);

    QByteArray replies;
    g_client->write(sent + "TCP_CMD_GET_SELECTION\n");
    const bool answered = WaitUntil([&] {
        replies += g_client->readAll();
        return replies.count("\r\n") >= requests.size() + 1 ||
               g_client->state() != QAbstractSocket::ConnectedState;
    });
    replies += g_client->readAll();
    fuzz::Check(answered, "the bridge answers", QString::fromLatin1(sent.toPercentEncoding()));
    for (const char b : replies)
        fuzz::Check(static_cast<unsigned char>(b) < 128, "replies are ASCII");

    const bool ended = g_client->state() != QAbstractSocket::ConnectedState;
    if (ended) {
        fuzz::Check(mayEnd, "only a scan request with a bad time ends the connection",
                    QString::fromLatin1(sent.toPercentEncoding()));
        fuzz::Check(WaitUntil([] { return FormMain->IdTCPServer1.Connections() == 0; }),
                    "the bridge lets an ended connection go");
        fuzz::Check(FormMain->bExit, "the bridge ends once its client has gone");
        FormMain->bExit = false;
        Connect();
    } else {
        fuzz::Check(!FormMain->bExit, "the bridge keeps running while its client stays");
    }
    // Requests for the Bluetooth side are left for the timer, which is off.
    FormMain->flag_Browse = false;
    FormMain->flag_open = false;
    return 0;
}
