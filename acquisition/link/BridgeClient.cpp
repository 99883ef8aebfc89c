/*
 * Talks to a separate bridge program over a TCP line: each request is one Win-1252 line ending in
 * CR LF, and each reply is one line read within ReplyLimitMs. The requests return false until
 * ConnectBridge has succeeded. Any failing request goes through fail, which drops the connection
 * and throws BridgeError, so the caller must connect again. StartBridge and StopBridge launch and
 * end the bridge process.
 */
#include "acquisition/link/BridgeClient.h"

#include "acquisition/core/ProcessControl.h"
#include "acquisition/core/Settings.h"
#include "common/Helpers.h"
#include "platform/Codec.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

// The program is taken from the environment variable named by ProgramVariable, or is ProgramName
// when that variable is unset or empty.
TBridgeClient::TBridgeClient() : FProgram(qEnvironmentVariable(ProgramVariable)) {
    if (FProgram.isEmpty()) FProgram = ProgramName;
}

TBridgeClient::~TBridgeClient() = default;

void TBridgeClient::log(const QString& text) {
    if (Log) Log(text);
}

void TBridgeClient::fail(const QString& what) {
    // The connection is of no further use once a request went wrong.
    FLine.Abort();
    FPending.clear();
    FConnected = false;
    throw BridgeError(QStringLiteral("Bluetooth Server: ") + what);
}

bool TBridgeClient::ConnectBridge(const QString& host, int port) {
    // A second connect while connected does nothing and returns false; a failed connect throws
    // instead of returning false.
    if (FConnected) return false;
    FLine.Abort();
    FPending.clear();
    // The bridge listens on the IPv4 loopback only; "localhost" must not mean ::1.
    const bool local = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
    if (!FLine.Connect(local ? QStringLiteral("127.0.0.1") : host, quint16(port), ConnectLimitMs)) {
        const QString why = FLine.LastError() == TcpLine::Error::TimedOut
                                ? QStringLiteral("keine Antwort in %1 s").arg(ConnectLimitMs / 1000)
                                : FLine.ErrorString();
        FLine.Abort();
        throw BridgeError(
            QStringLiteral("Keine Verbindung zum Bluetooth Server %1:%2 (%3)").arg(host).arg(port).arg(why));
    }
    log(QStringLiteral("Connected"));
    FConnected = true;
    return true;
}

QString TBridgeClient::readLine() {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Example: pending "OK\r\nnext" yields "OK" and keeps "next" for the following call, so
        // bytes after one reply stay for the next.
        const qsizetype lf = FPending.indexOf('\n');
        if (lf >= 0) {
            QByteArray line = FPending.left(lf);
            FPending.remove(0, lf + 1);
            if (line.endsWith('\r')) line.chop(1);
            if (line.size() > MaxLineBytes)
                fail(QStringLiteral("Antwort länger als %1 Bytes").arg(MaxLineBytes));
            return FromWin1252(line);
        }
        // One CR may still come before the LF.
        if (FPending.size() > MaxLineBytes + 1)
            fail(QStringLiteral("Antwort länger als %1 Bytes").arg(MaxLineBytes));
        // The limit runs over the whole line, not over each Receive: every wait gets only what is
        // left of ReplyLimitMs.
        const qint64 left = ReplyLimitMs - clock.elapsed();
        if (left <= 0) fail(QStringLiteral("keine Antwort in %1 s").arg(ReplyLimitMs / 1000));
        // fail always throws, so a failed receive ends here with either the time-out message or
        // the closed-connection one.
        if (!FLine.Receive(FPending, int(left))) {
            if (FLine.LastError() == TcpLine::Error::TimedOut)
                fail(QStringLiteral("keine Antwort in %1 s").arg(ReplyLimitMs / 1000));
            fail(QStringLiteral("Verbindung beendet (%1)").arg(FLine.ErrorString()));
        }
    }
}

QString TBridgeClient::request(const QString& text) {
    log(QStringLiteral("-> ") + text);
    if (!FLine.IsConnected()) fail(QStringLiteral("Verbindung beendet (%1)").arg(FLine.ErrorString()));
    if (!FLine.Send(ToWin1252(text) + "\r\n", ReplyLimitMs))
        fail(QStringLiteral("Anfrage nicht gesendet (%1)").arg(FLine.ErrorString()));
    return readLine();
}

bool TBridgeClient::StartScan() {
    if (!FConnected) return false;
    log(request(QStringLiteral("TCP_CMD_SCAN|3000")));
    return true;
}

bool TBridgeClient::QueryDevices(QStringList& devices) {
    if (!FConnected) return false;
    const QString reply = request(QStringLiteral("TCP_CMD_GET_STATE"));
    log(reply);
    int n = 0;
    try {
        // Parse errors disconnect before rethrowing, as request failures already do through fail.
        n = ParseDevices(reply, devices);
    } catch (const BridgeError&) {
        // A broken reply leaves the connection of no further use.
        DisconnectBridge();
        throw;
    }
    return n > 0;
}

int TBridgeClient::ParseDevices(const QString& reply, QStringList& devices) {
    // Example: "2|A|B" gives the count 2 and appends "A" and "B"; a count of 0 or below appends
    // nothing.
    if (reply.size() <= 1) return 0;
    GWType words;
    InitWord(words, reply, MakeDelimiters({'|'}));
    const int n = StrToIntLoose(GetWord(words));
    if (n <= 0) return 0;
    // The count bounds what is taken: a broken or hostile count must not fill memory.
    if (n > MaxDevices)
        throw BridgeError(
            QStringLiteral("Bluetooth Server: ungültige Geräteliste (%1 Geräte gemeldet)").arg(n));
    // Labels the reply does not carry are taken as empty ones.
    for (int i = 0; i < n; ++i)
        devices.append(GetWord(words));
    return n;
}

bool TBridgeClient::GetData(QString& line) {
    if (!FConnected) return false;
    line = request(QStringLiteral("TCP_CMD_GET_DATA"));
    return true;
}

bool TBridgeClient::SetDevice(QString& label) {
    if (!FConnected) return false;
    // The label is sent between bars and replaced by the bridge's reply.
    label = request(QStringLiteral("TCP_CMD_SET_DEVICE|") + label + u'|');
    log(label);
    return true;
}

bool TBridgeClient::GetSelection() {
    if (!FConnected) return false;
    const QString reply = request(QStringLiteral("TCP_CMD_GET_SELECTION"));
    // Ready only when the reply reads as the number 1.
    const bool ready = StrToIntLoose(reply) == 1;
    log(reply);
    return ready;
}

bool TBridgeClient::DisconnectBridge() {
    FLine.Abort();
    FPending.clear();
    FConnected = false;
    return true;
}

bool TBridgeClient::StartBridge() {
    // A Run hook, when set, replaces starting the program from ProgramDir.
    if (Run) return Run(FProgram);
    return StartProgram(FProgram, ProgramDir) > 32;
}

bool TBridgeClient::StopBridge() {
    // The first bridge of this user; it is waited for (briefly), so that a bridge
    // started right after does not meet the old one on its port.
    pid_t pid = 0;
    // The search skips this process's own entry; without a match, nothing is killed or waited for.
    for (const ProcessEntry& e : ProcessList()) {
        if (ExeNameMatches(e.ExeName, FProgram) && e.Pid != QCoreApplication::applicationPid()) {
            pid = e.Pid;
            break;
        }
    }
    if (pid) {
        KillProcessByName(FProgram, false, false);
        QElapsedTimer clock;
        clock.start();
        // Gone once its entry is away or only a zombie waits for its parent.
        auto running = [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) return false;
            const QByteArray s = stat.readAll();
            const qsizetype close = s.lastIndexOf(')');
            return close >= 0 && close + 2 < s.size() && s.at(close + 2) != 'Z';
        };
        // Polls every 20 ms until the process is gone or StopLimitMs has passed; either way the
        // method goes on.
        while (running() && clock.elapsed() < StopLimitMs)
            QThread::msleep(20);
    }
    FConnected = false;
    return false;
}
