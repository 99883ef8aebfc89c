/*
 * Runs the pontoon program as a child in a temporary folder and talks to it over TCP lines.
 * PontoonProcess writes the registry, with a free port put in, and the script before Start, since
 * PontoonEnvironment points XDG_CONFIG_HOME and PONTOON_BLE_SCRIPT at that folder. LineClient
 * connects to a port and sends CRLF-ended requests, reading one line back for each.
 */
#include "tests/support/Pontoon.h"

#include "tests/support/TestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QThread>

namespace testutil {

int FreePort() {
    QTcpServer probe;
    // Port 0 lets the system choose; serverPort gives 0 when listening failed, and the port is
    // free again once probe is destroyed.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

int WritePontoonRegistry(const QString& folder, const QByteArray& registry) {
    const int port = FreePort();
    QDir(folder).mkpath("cfg/HVL");
    // A null registry writes no file yet still returns a port; each %PORT% becomes that port, e.g.
    // "Port=%PORT%" turns into "Port=41235".
    if (!registry.isNull()) {
        QByteArray r = registry;
        r.replace("%PORT%", QByteArray::number(port));
        WriteAll(folder + "/cfg/HVL/Pontoon.conf", r);
    }
    return port;
}

QProcessEnvironment PontoonEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", folder + "/cfg");
    env.insert("PONTOON_BLE_SCRIPT", folder + "/script");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

PontoonProcess::PontoonProcess(const QByteArray& script, const QByteArray& registry) {
    FPort = WritePontoonRegistry(FDir.path(), registry);
    WriteAll(FDir.filePath("script"), script);
}

PontoonProcess::~PontoonProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool PontoonProcess::Start(bool waitListening) {
    FProcess.setProcessEnvironment(PontoonEnvironment(FDir.path()));
    FProcess.start(QStringLiteral(KOVIN_BIN_DIR "/pontoon"), {});
    if (!FProcess.waitForStarted(10000)) return false;
    if (!waitListening) return true;
    // Listening once a connection goes through; a probe connection would end the bridge,
    // so wait for the registry's Version, written right after the server started.
    return WaitFor([this] { return Registry().contains("Version"); }, 10000);
}

void PontoonProcess::Script(const QByteArray& lines) {
    QFile f(FDir.filePath("script"));
    if (f.open(QIODevice::Append)) f.write(lines);
}

QByteArray PontoonProcess::Registry() const {
    return ReadAll(FDir.filePath("cfg/HVL/Pontoon.conf"));
}

QByteArray PontoonProcess::StdErr() {
    // readAllStandardError drains Qt's buffer, so the output is kept in FErr and each call returns
    // everything so far.
    FErr += FProcess.readAllStandardError();
    return FErr;
}

bool PontoonProcess::WaitForEnd(int ms) {
    return WaitFor([this] { return FProcess.state() == QProcess::NotRunning; }, ms);
}

bool LineClient::Connect(int port) {
    FSocket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return FSocket.waitForConnected(5000);
}

void LineClient::Send(const QByteArray& bytes) {
    FSocket.write(bytes);
    FSocket.waitForBytesWritten(5000);
}

QByteArray LineClient::ReadLine(int ms) {
    QElapsedTimer t;
    t.start();
    while (!FSocket.canReadLine()) {
        if (t.elapsed() > ms || FSocket.state() != QAbstractSocket::ConnectedState) {
            // On time-out or a dropped connection, a line that arrived meanwhile is still read;
            // otherwise the null {} is returned.
            if (!FSocket.canReadLine()) return {};
        }
        FSocket.waitForReadyRead(50);
    }
    QByteArray line = FSocket.readLine();
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    // An empty line such as "\r\n" comes back as a non-null empty array, so callers can tell it
    // from the null result of a time-out.
    if (line.isNull()) line = QByteArray("");
    return line;
}

QByteArray LineClient::Ask(const QByteArray& request, int ms) {
    Send(request + "\r\n");
    return ReadLine(ms);
}

bool LineClient::WaitClosed(int ms) {
    QElapsedTimer t;
    t.start();
    while (FSocket.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        FSocket.waitForReadyRead(50);
        // Unread data is discarded so the socket keeps reading and can notice the peer closing.
        FSocket.readAll();
    }
    return FSocket.state() != QAbstractSocket::ConnectedState;
}

void LineClient::Close() {
    FSocket.disconnectFromHost();
    // disconnectFromHost may finish at once, so the wait runs only while a disconnect is still
    // under way.
    if (FSocket.state() != QAbstractSocket::UnconnectedState) FSocket.waitForDisconnected(2000);
}

bool WaitForState(LineClient& client, const QByteArray& want, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Each Ask waits for its own reply, so a slow answer can carry the total past `ms` by
        // Ask's own time-out.
        if (client.Ask("TCP_CMD_GET_STATE") == want) return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace testutil
