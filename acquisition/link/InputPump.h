#pragma once
// The 100 ms input pump without its window: takes the lines of the active input path
// (the serial port, cut into CR-terminated lines with other control bytes dropped and
// the rest read as Windows-1252; the Bluetooth LE adapter; or the bridge program over
// TCP) to the parsers, counts the data age and clears the measurement sets when it
// runs out, and drives the bridge one step per tick. It owns the analyser's serial
// port and knows which mode is active; the input link calls its methods and answers
// the questions the pump asks through its hooks.
#include "acquisition/link/InputSettings.h"
#include "acquisition/link/Serial.h"

#include <functional>
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>

class BridgeConnection;
class TFormDongle;

// Far beyond any analyser line; characters past it are dropped until the next CR.
inline constexpr int MaxLineLength = 4096;

// Which kind of link the analyser's lines come through. In every mode but the
// adapter's an open serial port is read; bridge mode steps the bridge besides.
enum class TInputMode { Serial, Adapter, Bridge };

class TInputPump {
public:
    TInputPump();
    ~TInputPump();
    TInputPump(const TInputPump&) = delete;
    TInputPump& operator=(const TInputPump&) = delete;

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

    // The bridge listed its devices: one (connected already) or several to choose from.
    std::function<void(const QStringList&)> BridgeDevicesListed;
    // A message for the user (an information box). The pump goes on at once: the
    // window must not hold it while the box is open.
    std::function<void(const QString&)> Inform;
    // Bridge mode ended for a failure (the window shows "non" again).
    std::function<void()> BridgeEnded;
    // Milliseconds of a steady clock; the adapter path ages by it (settable for tests).
    std::function<qint64()> Clock;
    // Called with each complete line before it goes to the parser (the window logs it).
    std::function<void(const QString&)> LineSeen;
    // Called once when the serial device or the adapter goes away, until the link is
    // opened again; the values are cleared by then.
    std::function<void()> LinkLost;

    // The adapter and the bridge client the paths use (not owned; wired at start).
    void SetDongle(TFormDongle* dongle) { FDongle = dongle; }
    TFormDongle* Dongle() const { return FDongle; }
    void SetBridge(BridgeConnection* bridge) { FBridge = bridge; }
    // Where the bridge listens (settings HOST and PORT).
    void SetBridgeAddress(const QString& host, int port) {
        FBridgeHost = host;
        FBridgePort = port;
    }
    const QString& BridgeHost() const { return FBridgeHost; }
    int BridgePort() const { return FBridgePort; }
    // While set, received lines are thrown away (the window's "stop" box).
    void SetDiscard(bool discard) { FDiscard = discard; }

    TInputMode Mode() const { return FMode; }
    bool UseDongle() const { return FMode == TInputMode::Adapter; }
    bool BridgeActive() const { return FMode == TInputMode::Bridge; }
    // A link is up: the serial port is open, the bridge connected, or the adapter's
    // analyser delivering (the main window's lamp asks this).
    bool LinkUp() const;
    // The line being assembled from the serial port, and the last line the bridge sent.
    const QString& LineBuffer() const { return FLineBuffer; }
    const QString& BridgeLine() const { return FBridgeLine; }
    // Pump steps so far; the bridge's time-outs count these.
    int BridgeTicks() const { return FBridgeTicks; }
    int BridgeState() const { return FBridgeState; }
    const QStringList& BridgeDevices() const { return FBridgeDevices; }

    // The analyser's port.
    TSerial* Serial() const { return FSerial.get(); }
    // Closes the port without the close command and starts over with a fresh one.
    void NewPort();
    // Opens COM `port` at `baud`: open, set up, then DTR and RTS on; `greeting` is
    // written first when given. The mode stays as it is.
    TPortOpen OpenSerial(int port, int baud, const QByteArray& greeting = {});
    // Sends the analyser its close command, gives it 300 ms and closes the port.
    void CloseSerial();
    // The adapter connected an analyser: its lines are read from now on.
    void StartAdapter();
    // Ends adapter mode; with `close`, the adapter goes back to command mode and is closed.
    void StopAdapter(bool close);
    // Bridge mode on (from state 1) or off (the bridge is ended).
    void StartBridgeMode();
    void StopBridgeMode();
    // The user chose a bridge device: sent to the bridge while the machine waits for it.
    void ChooseBridgeDevice(const QString& label);

    // One step of the pump.
    void Tick();
    // The line assembly of the serial path: hands every complete line to the parser and
    // returns how many were complete.
    int Feed(const QByteArray& Bytes);
    // One received byte into the line buffer: CR ends the line (true, the line in `Line`),
    // other control bytes are dropped, the rest is read as Windows-1252.
    bool Assemble(unsigned char Byte, QString& Line);
    // Counts the data age up to the time-out and clears the sets once there.
    void AgeStep();
    // Both measurement sets and the semicolon header are forgotten.
    static void ClearMeasurement();
    // A link was (re)opened: fresh data age, no half line, a new loss may be reported.
    void LinkOpened();

    // Tests start the bridge's states from a given tick count.
    void SetBridgeTicks(int ticks) { FBridgeTicks = ticks; }

private:
    void setMode(TInputMode mode);
    void pumpSerial();
    void pumpAdapter();
    void bridgeStep();
    // No device listed or opened in time, or a failed request: bridge mode ends once.
    void bridgeFailure(const QString& message, bool lost);
    // The link is gone: its values go at once, and it is said once.
    void linkGone();
    void handOver(const QString& Line);
    qint64 now() const;

    std::unique_ptr<TSerial> FSerial;
    TFormDongle* FDongle = nullptr;
    BridgeConnection* FBridge = nullptr;
    QString FBridgeHost = DefaultBridgeHost();
    int FBridgePort = DefaultBridgePort;
    bool FDiscard = false;
    TInputMode FMode = TInputMode::Serial;
    QString FLineBuffer;
    QString FBridgeLine;
    int FBridgeTicks = 0;
    int FBridgeState = BridgeRestart;
    QStringList FBridgeDevices;
    bool FLossReported = false;
    qint64 FLastAdapterTick = -1;
    qint64 FConnectSince = 0;
};
