#pragma once
// The real pontoon program on a free loopback port, with a configuration folder and
// a scripted peripheral of its own, and a line client for its command protocol.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace testutil {

// A loopback port that nobody listens on just now.
int FreePort();
// Writes the bridge's registry below `folder` (cfg/HVL/Pontoon.conf, for XDG_CONFIG_HOME
// = `folder`/cfg) with a free port for "%PORT%" in `registry`; returns that port.
int WritePontoonRegistry(const QString& folder, const QByteArray& registry = "[General]\nPort=%PORT%\n");
// The environment pontoon runs in with the registry above and `folder`/script as the
// scripted peripheral, on the offscreen platform.
QProcessEnvironment PontoonEnvironment(const QString& folder);

class PontoonProcess {
public:
    // `registry` is the text of HVL/Pontoon.conf; "%PORT%" is replaced by the port.
    explicit PontoonProcess(const QByteArray& script = {},
                            const QByteArray& registry = "[General]\nPort=%PORT%\n");
    ~PontoonProcess();
    // Waits until the server listens, unless told not to (a start that must fail).
    bool Start(bool waitListening = true);
    int Port() const { return FPort; }
    // Appends lines to the peripheral's script (events).
    void Script(const QByteArray& lines);
    QByteArray Registry() const;
    QByteArray StdErr();
    bool WaitForEnd(int ms = 10000);
    QProcess& Process() { return FProcess; }

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
    QByteArray FErr;
};

class LineClient {
public:
    bool Connect(int port);
    // Sends one request with CR LF and returns its reply line without CR LF; a null
    // array when none came.
    QByteArray Ask(const QByteArray& request, int ms = 5000);
    void Send(const QByteArray& bytes);
    QByteArray ReadLine(int ms = 5000);
    // The server closed the connection.
    bool WaitClosed(int ms = 5000);
    void Close();

private:
    QTcpSocket FSocket;
};

// Polls "TCP_CMD_GET_STATE" until it answers `want`.
bool WaitForState(LineClient& client, const QByteArray& want, int ms = 10000);

} // namespace testutil
