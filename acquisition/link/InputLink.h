#pragma once
// The analyser input as the windows use it: the pump with the analyser's port, the
// adapter and the bridge client it reads through, what the input window's selectors
// show, and each connection set-up as one operation whose result the window shows.
// The window keeps none of this state; it shows it after every operation and
// whenever Changed says that a tick changed it.
#include "acquisition/link/BridgeClient.h"
#include "acquisition/link/DeviceType.h"
#include "acquisition/link/InputPump.h"

#include <functional>
#include <QString>
#include <QStringList>

class TFormDongle;

// A port opened by a choice in the window, and its number for the messages.
struct TPortResult {
    TPortOpen Open = TPortOpen::NoPort;
    int Port = -1;
};

// The USB analysers that set themselves up by their USB identifiers.
enum class TUsbAnalyser { KQ310, VX5x00, VX2400 };

struct TUsbResult {
    enum Outcome { NotFound, OpenFailed, SetupFailed, Opened };
    Outcome Result = NotFound;
    int Port = 0;
    int Baud = 0;
    // Why the settings could not be stored; empty when they were.
    QString SaveError;
};

struct TAnalyserChoice {
    // The adapter connected the analyser (its label in Label), or nothing happened.
    bool Connected = false;
    QString Label;
    QString SaveError;
};

struct TAdapterScan {
    enum Outcome { Busy, OpenFailed, Failed, Aborted, Scanned };
    Outcome Result = Busy;
    int Port = 0;  // the adapter's port, with OpenFailed
    QString Error; // the adapter's own text, with Failed
    int Count = 0;
    // A single analyser found is chosen at once.
    TAnalyserChoice Choice;
};

class TInputLink {
public:
    // `dongle`: the Bluetooth LE USB adapter, none where the program has none.
    explicit TInputLink(TFormDongle* dongle);
    ~TInputLink();
    TInputLink(const TInputLink&) = delete;
    TInputLink& operator=(const TInputLink&) = delete;

    // The port selector: its entries ("Com" + n, "non", and "Tcp" in bridge mode), its
    // text (empty while nothing is chosen), and whether the user may change it.
    const QStringList& PortEntries() const { return FPortEntries; }
    const QString& PortEntry() const { return FPortEntry; }
    bool PortLocked() const { return FPortLocked; }
    // The entry of the rate selector: 0 "1200 Baud", 1 "9600 Baud", 2 "115200 Baud".
    int BaudIndex() const { return FBaudIndex; }
    static const QStringList& BaudEntries();
    // "RS232 OK" while the port is open, else how it came to be closed.
    QString StatusText() const;
    // The analyser list of the adapter scan or of the bridge, and what it shows.
    const QStringList& AnalyserEntries() const { return FAnalysers; }
    int AnalyserIndex() const { return FAnalyserIndex; }
    const QString& AnalyserText() const { return FAnalyserText; }
    // An adapter scan is running (its waits serve the event loop).
    bool Scanning() const { return FScanning; }
    bool UseDongle() const { return FPump.UseDongle(); }
    bool BridgeActive() const { return FPump.BridgeActive(); }
    // Lit for the main window's lamp: a link is up and a line came within the last second.
    bool DataActive() const;
    bool LinkUp() const { return FPump.LinkUp(); }

    // The analyser chosen through the adapter, and the names and MACs of the last scan.
    const QString& BleName() const { return FBleName; }
    const QString& BleMac() const { return FBleMac; }
    const QStringList& BleNames() const { return FBleNames; }
    const QStringList& BleMacs() const { return FBleMacs; }

    TInputPump& Pump() { return FPump; }
    const TInputPump& Pump() const { return FPump; }
    TBridgeClient& Bridge() { return FBridge; }

    // A tick changed what the window shows (a bridge list, bridge mode ended, a lost port).
    std::function<void()> Changed;
    // A message for the user; the pump goes on at once.
    std::function<void(const QString&)> Inform;
    // Each received line, before its parser has it.
    std::function<void(const QString&)> LineSeen;

    // The program's start: the ports listed, the settings read, then the stored port
    // opened, the saved adapter analyser reconnected, or bridge mode armed. An adapter
    // that does not answer leaves its text in `adapterError`.
    TPortResult Start(QString& adapterError);
    // Lists the ports anew; an open port goes without the analyser's close command.
    void ScanPorts();
    // The window is shown: true when a stored choice stands (its port is selected again).
    bool Shown();
    // The user's choices in the selectors: the port is left and opened anew.
    TPortResult ChoosePort(const QString& entry);
    TPortResult ChooseBaud(int index);
    void ChooseDevice(TDeviceType type);
    // The one-click set-up of a USB analyser; stores the settings when it succeeds.
    TUsbResult SetUpUsb(TUsbAnalyser analyser);
    // The adapter scan, and the choice of an analyser from its list (or the bridge's).
    TAdapterScan ScanAdapter();
    TAnalyserChoice ChooseAnalyser(int index);
    // Stops a running adapter scan (the window's exit button).
    void AbortScan();
    // Leaving the port: the analyser is told to stop, then its port is closed.
    void LeavePort();
    void BridgeOn(QString& saveError);
    void BridgeOff();
    // The program's end: the adapter back in command mode and closed, the bridge
    // program ended, the analyser told to stop and its port closed.
    void Shutdown();
    // The section Eingang of the settings file; an IniFileError reaches the caller.
    void SaveSettings();
    // One step of the pump; `discard` drops the received lines (the window's "Stop").
    void Tick(bool discard);

private:
    enum class AdapterStart { NotOpened, Aborted, NoCommandMode, Ready };
    // Opens the adapter and brings its module to command mode: open, GPIO pulse, reboot.
    AdapterStart startAdapter();
    // Connects the adapter to the analyser with `mac` and reads its lines from then on.
    bool connectAnalyser(const QString& mac);
    void loadSettings();
    // Bridge mode on: the port selector shows "Tcp" and is locked; and unlocked on "non".
    void startBridgeMode();
    void unlockPort();
    TPortResult openPort();
    // The port left (with the analyser's close command) and opened anew.
    TPortResult reopenPort();
    void selectPort(const QString& entry);
    void reconnectSavedAnalyser(QString& error);
    QString saveSettings();
    void changed();

    TFormDongle* FDongle;
    TBridgeClient FBridge;
    TInputPump FPump;
    QStringList FPortEntries;
    QString FPortEntry;
    bool FPortLocked = false;
    int FBaudIndex = -1;
    QString FClosedStatus = QStringLiteral("RS232 geschlossen");
    QStringList FAnalysers;
    int FAnalyserIndex = -1;
    QString FAnalyserText;
    QString FBleName;
    QString FBleMac;
    QStringList FBleNames;
    QStringList FBleMacs;
    // The label restored from the settings at start (already a label, not a name).
    QString FRestoredLabel;
    bool FScanning = false;
};
