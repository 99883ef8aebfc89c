#pragma once
// The 100 ms input pump without its window: takes the lines of the active input path
// (the serial port, cut into CR-terminated lines with other control bytes dropped and
// the rest read as Windows-1252; the Bluetooth LE adapter; or the bridge program over
// TCP) to the parsers, counts the data age and clears the measurement sets when it
// runs out, and drives the bridge one step per tick. The input window owns one, calls
// Tick() from its timer and answers the questions the pump asks through its hooks.
#include <functional>
#include <QByteArray>
#include <QString>
#include <QStringList>

class TBridgeClient;
class TFormDongle;
class TSerial;

// Far beyond any analyser line; characters past it are dropped until the next CR.
inline constexpr int MaxLineLength = 4096;

class TInputPump {
public:
    // The port the serial path reads; not owned. Null or inactive: the path is idle.
    TSerial* Serial = nullptr;
    // The line being assembled.
    QString LineBuffer;
    // Set while received lines are to be thrown away (the window's "stop" box).
    bool Discard = false;
    // Every pump step counts here (the bridge's time-outs count these ticks).
    int BridgeTicks = 0;

    // Adapter mode: lines come from the Bluetooth LE USB adapter (not owned).
    bool UseDongle = false;
    TFormDongle* Dongle = nullptr;

    // Bridge mode: lines come from the bridge program through its client (not owned).
    enum : int {
        BridgeRestart = 1,
        BridgeStart = 2,
        BridgeConnect = 3,
        BridgeChoose = 4,
        BridgeAwaitSelection = 5,
        BridgeScan = 6,
        BridgeQuery = 7,
        BridgeData = 8,
    };
    // Ticks the bridge may take to list a device or to open the chosen one.
    static constexpr int BridgeTimeoutTicks = 60;
    // How long a bridge just started may take to accept the connection: a Qt program's
    // first start on a slow or busy machine can take several seconds.
    static constexpr int BridgeConnectLimitMs = 10000;
    bool BridgeActive = false;
    int BridgeState = BridgeRestart;
    QStringList BridgeDevices;
    QString BridgeHost = QStringLiteral("localhost");
    int BridgePort = 30000;
    TBridgeClient* Bridge = nullptr;

    // The bridge listed its devices: one (connected already) or several to choose from.
    std::function<void(const QStringList&)> BridgeDevicesListed;
    // A message for the user (an information box).
    std::function<void(const QString&)> Inform;
    // Bridge mode ended for a failure (the window shows "non" again).
    std::function<void()> BridgeEnded;
    // Milliseconds of a steady clock; the adapter path ages by it (settable for tests).
    std::function<qint64()> Clock;

    // Called with each complete line before it goes to the parser (the window logs it).
    std::function<void(const QString&)> LineSeen;
    // Called once when the serial device goes away, until the link is opened again.
    std::function<void()> LinkLost;

    // One step of the pump.
    void Tick();
    // The line assembly of the serial path: hands every complete line to the parser and
    // returns how many were complete.
    int Feed(const QByteArray& Bytes);
    // One received byte into LineBuffer: CR ends the line (true, the line in `Line`),
    // other control bytes are dropped, the rest is read as Windows-1252.
    bool Assemble(unsigned char Byte, QString& Line);
    // Counts the data age up to the time-out and clears the sets once there.
    void AgeStep();
    // Both measurement sets and the semicolon header are forgotten.
    static void ClearMeasurement();
    // A link was (re)opened: fresh data age, no half line, a new loss may be reported.
    void LinkOpened();
    // The user chose a bridge device: sent to the bridge while the machine waits for it.
    void ChooseBridgeDevice(const QString& label);
    // Bridge mode on (from state 1) or off (the bridge is ended).
    void StartBridgeMode();
    void StopBridgeMode();

private:
    void pumpSerial();
    void pumpAdapter();
    void bridgeStep();
    // No device listed or opened in time, or a failed request: bridge mode ends once.
    void bridgeFailure(const QString& message, bool lost);
    void handOver(const QString& Line);
    qint64 now() const;
    bool FLossReported = false;
    qint64 FLastAdapterTick = -1;
    qint64 FConnectSince = -1;
    // A lost bridge leaves the data age running until its values are cleared.
    bool FAgeAfterLoss = false;
};
