#pragma once
// The acquisition program's client of the bridge program: starts and stops the bridge,
// holds the one TCP connection to it and wraps each request of its command protocol
// (one line out, one reply line back, both Windows-1252 and ended by CR LF). Every
// wait has a time limit: a peer that never answers must not hold the program. Failures
// of the connection raise BridgeError; a request while not connected sends nothing.
#include "acquisition/link/BridgeConnection.h"
#include "platform/TcpLine.h"

#include <functional>
#include <QByteArray>
#include <QString>
#include <QStringList>

class TBridgeClient : public BridgeConnection {
public:
    // The longest reply line, without its line end.
    static constexpr int MaxLineBytes = 16384;
    static constexpr int ConnectLimitMs = 2000;
    static constexpr int ReplyLimitMs = 2000;
    // How long StopBridge waits for the ended bridge to be gone.
    static constexpr int StopLimitMs = 3000;
    // More devices than any bridge lists; a reply that claims more is broken.
    static constexpr int MaxDevices = 100;
    // The bridge program, by its bare name (found in the program folder first).
    static inline const QString ProgramName = QStringLiteral("Pontoon.EXE");
    // The environment variable that names another bridge program. The bridge is ended
    // by its name, whoever started it: test runs give each process a bridge name of its
    // own, so that one test's program end does not end the bridge of a test beside it.
    static inline const char* const ProgramVariable = "KOVIN_BRIDGE_PROGRAM";

    TBridgeClient();
    ~TBridgeClient() override;
    TBridgeClient(const TBridgeClient&) = delete;
    TBridgeClient& operator=(const TBridgeClient&) = delete;

    // Receives every log text (the console puts the time in front).
    std::function<void(const QString&)> Log;
    // Starts the bridge program; true when it started. The console shows the failure
    // box; without one the program is started silently.
    std::function<bool(const QString&)> Run;

    // The connection to the bridge is open.
    bool IsConnected() const override { return FConnected; }
    bool ConnectBridge(const QString& host, int port) override;
    bool StartScan() override;
    bool QueryDevices(QStringList& devices) override;
    bool GetData(QString& line) override;
    bool SetDevice(QString& label) override;
    bool GetSelection() override;
    bool DisconnectBridge() override;
    bool StartBridge() override;
    bool StopBridge() override;
    // The name the bridge is started and ended by.
    const QString& Program() const { return FProgram; }

    // The device list of a "TCP_CMD_GET_STATE" reply ("2|label|label|"): appends the
    // labels and returns their count. A count that is no number gives 0; labels the
    // reply lacks are empty; a count beyond MaxDevices raises BridgeError.
    static int ParseDevices(const QString& reply, QStringList& devices);

private:
    // Logs "-> " + request, sends it and returns the reply line.
    QString request(const QString& text);
    QString readLine();
    void fail(const QString& what);
    void log(const QString& text);

    bool FConnected = false;
    QString FProgram;
    TcpLine FLine;
    QByteArray FPending; // bytes received beyond the last reply line
};
