#pragma once
// The acquisition program's client of the bridge program: starts and stops the bridge,
// holds the one TCP connection to it and wraps each request of its command protocol
// (one line out, one reply line back, both Windows-1252 and ended by CR LF). Every
// wait has a time limit: a peer that never answers must not hold the program. Failures
// of the connection raise BridgeError; a request while not connected sends nothing.
#include <functional>
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class QTcpSocket;

class BridgeError : public std::runtime_error {
public:
    explicit BridgeError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

class TBridgeClient {
public:
    // The longest reply line, without its line end.
    static constexpr int MaxLineBytes = 16384;
    static constexpr int ConnectLimitMs = 2000;
    static constexpr int ReplyLimitMs = 2000;
    // How long StopBridge waits for the ended bridge to be gone.
    static constexpr int StopLimitMs = 3000;
    // The bridge program, by its bare name (found in the program folder first).
    static inline const QString ProgramName = QStringLiteral("Pontoon.EXE");

    TBridgeClient();
    ~TBridgeClient();
    TBridgeClient(const TBridgeClient&) = delete;
    TBridgeClient& operator=(const TBridgeClient&) = delete;

    // The connection to the bridge is open.
    bool Connected = false;

    // Receives every log text (the console puts the time in front).
    std::function<void(const QString&)> Log;
    // Starts the bridge program; true when it started. The console shows the failure
    // box; without one the program is started silently.
    std::function<bool(const QString&)> Run;

    bool ConnectBridge(const QString& host, int port);
    bool StartScan();
    bool QueryDevices(QStringList& devices);
    bool GetData(QString& line);
    bool SetDevice(QString& label);
    bool GetSelection();
    bool DisconnectBridge();
    bool StartBridge();
    bool StopBridge();

private:
    // Logs "-> " + request, sends it and returns the reply line.
    QString request(const QString& text);
    QString readLine();
    void fail(const QString& what);
    void log(const QString& text);

    std::unique_ptr<QTcpSocket> FSocket;
    QByteArray FPending; // bytes received beyond the last reply line
};
