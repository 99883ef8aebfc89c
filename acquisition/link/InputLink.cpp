#include "acquisition/link/InputLink.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/CommandLink.h"
#include "acquisition/link/InputSettings.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "common/DeviceLabel.h"
#include "common/Helpers.h"
#include "platform/ComPortTable.h"
#include "platform/IniFile.h"

namespace {

const QString Tcp = QStringLiteral("Tcp");
const QString Non = QStringLiteral("non");
const QString Closed = QStringLiteral("RS232 closed");
constexpr int Baud9600Index = 1;
constexpr int Baud115200Index = 2;
// The adapter's module wants this long after its reboot before it scans.
constexpr int ScanPauseTicks = 20;
// A line accepted within this many pump ticks lights the lamp.
constexpr int FreshTicks = 10;

struct UsbModel {
    QString ProductId;
    int Baud;
    int BaudIndex;
    TDeviceType Type;
};

UsbModel usbModel(TUsbAnalyser analyser) {
    switch (analyser) {
    case TUsbAnalyser::KQ310:
        return {QStringLiteral("830F"), 9600, Baud9600Index, TDeviceType::HvlKQ310};
    case TUsbAnalyser::VX5x00:
        return {QStringLiteral("8310"), 115200, Baud115200Index, TDeviceType::HvlVX5x00};
    case TUsbAnalyser::VX2400:
        break;
    }
    return {QStringLiteral("8310"), 115200, Baud115200Index, TDeviceType::VX2400};
}

QString comEntry(int port) {
    return QStringLiteral("Com") + QString::number(port);
}

// "Com" + n gives n from its 4th and 5th characters; anything shorter gives -1.
int portOfEntry(const QString& entry) {
    return entry.size() >= 4 ? StrToIntLoose(entry.mid(3, 2)) : -1;
}

int baudIndexOf(int baud) {
    if (baud == 9600) return Baud9600Index;
    if (baud == 115200) return Baud115200Index;
    return 0;
}

} // namespace

const QStringList& TInputLink::BaudEntries() {
    static const QStringList entries = {QStringLiteral("1200 Baud"), QStringLiteral("9600 Baud"),
                                        QStringLiteral("115200 Baud")};
    return entries;
}

TInputLink::TInputLink(TFormDongle* dongle) : FDongle(dongle) {
    FPump.SetDongle(dongle);
    FPump.SetBridge(&FBridge);
    FPump.LineSeen = [this](const QString& line) {
        if (LineSeen) LineSeen(line);
    };
    FPump.Inform = [this](const QString& text) {
        if (Inform) Inform(text);
    };
    FPump.LinkLost = [this] {
        FClosedStatus = Closed;
        changed();
    };
    FPump.BridgeDevicesListed = [this](const QStringList& devices) {
        for (const QString& label : devices)
            if (!FAnalysers.contains(label)) FAnalysers.append(label);
        if (devices.size() == 1) {
            FAnalyserIndex = int(FAnalysers.indexOf(devices.first()));
            FAnalyserText = devices.first();
        } else {
            // Nothing is chosen until the user chooses.
            FAnalyserIndex = -1;
            FAnalyserText = QStringLiteral("  ");
        }
        changed();
    };
    FPump.BridgeEnded = [this] {
        unlockPort();
        changed();
    };
}

TInputLink::~TInputLink() {
    if (InputLink == this) InputLink = nullptr;
}

void TInputLink::changed() {
    if (Changed) Changed();
}

QString TInputLink::StatusText() const {
    const TSerial* serial = FPump.Serial();
    return serial->Active() && !serial->Lost() ? QStringLiteral("RS232 OK") : FClosedStatus;
}

bool TInputLink::DataActive() const {
    return LinkUp() && TicksSinceData < FreshTicks;
}

void TInputLink::selectPort(const QString& entry) {
    // Like a selector's text: an entry that is not listed selects none.
    FPortEntry = FPortEntries.contains(entry) ? entry : QString();
}

void TInputLink::ScanPorts() {
    // The port goes without the analyser's close command, and is listed anew with the rest.
    const bool wasOpen = FPump.Serial()->Active();
    FPump.NewPort();
    if (wasOpen) FClosedStatus = Closed;
    ComPortTable::Instance().Refresh();
    FPortEntries.clear();
    TSerial probe;
    const ComPortTable::Reading table(ComPortTable::Instance());
    for (int n = 1; n <= ComPortTable::MaxPort; ++n) {
        probe.SetPort(n);
        if (probe.PortExists()) FPortEntries.append(comEntry(n));
    }
    FPortEntries.append(Non);
    FPortEntry.clear(); // a filled list starts without a choice
}

void TInputLink::loadSettings() {
    const TInputSettings st = TInputSettings::Load(SettingsFileName());
    FBleName = st.BleName;
    FBleMac = st.BleMac;
    FPump.SetBridgeAddress(st.BridgeHost, st.BridgePort);
    ComPort = st.ComPort;
    DeviceType = st.DeviceType;
    Baud = st.Baud;
    if (st.BridgeMode) startBridgeMode();
    // Also in bridge mode: a stored port is opened and read beside the bridge.
    if (ComPort != -1) selectPort(comEntry(ComPort));
    FBaudIndex = baudIndexOf(Baud);
}

TPortResult TInputLink::openPort() {
    ComPort = portOfEntry(FPortEntry);
    // The analyser hears one blank once its port is open.
    const TPortOpen result = FPump.OpenSerial(ComPort, Baud, " ");
    FPump.LinkOpened();
    FClosedStatus = QStringLiteral("Init-Error");
    return {result, ComPort};
}

void TInputLink::startBridgeMode() {
    // Ends the adapter and closes the port (without the close command).
    FPump.StartBridgeMode();
    if (!FPortEntries.contains(Tcp)) FPortEntries.append(Tcp);
    FPortEntry = Tcp;
    FPortLocked = true;
}

void TInputLink::unlockPort() {
    selectPort(Non);
    FPortLocked = false;
}

void TInputLink::LeavePort() {
    FPump.CloseSerial();
    FClosedStatus = Closed;
}

TPortResult TInputLink::Start(QString& adapterError) {
    FBleName.clear();
    ScanPorts();
    TInputPump::ClearMeasurement();
    loadSettings();
    // A saved adapter analyser (a MAC) is reconnected below instead of opening a port.
    const bool savedAdapter = FBleMac.size() > 1;
    TPortResult result;
    if (!savedAdapter) result = reopenPort();
    NtColumns = TInputState::UnusedColumns();
    FBleMacs.clear();
    FBleNames.clear();
    if (savedAdapter) reconnectSavedAnalyser(adapterError);
    return result;
}

void TInputLink::reconnectSavedAnalyser(QString& error) {
    // Nothing is said when the adapter or the analyser is away: no path is active then.
    // An adapter that stays in data mode is told, with what to do about it.
    const AdapterStart start = startAdapter();
    if (start == AdapterStart::NoCommandMode) error = FDongle->LastError();
    if (start != AdapterStart::Ready || !connectAnalyser(FBleMac)) return;
    FAnalysers = {FBleName};
    FAnalyserIndex = 0;
    FAnalyserText = FBleName;
    FBleMacs.append(FBleMac);
    FBleNames.append(FBleName);
    FRestoredLabel = FBleName;
}

TInputLink::AdapterStart TInputLink::startAdapter() {
    if (!FDongle || !FDongle->OpenDongle()) return AdapterStart::NotOpened;
    TFormRs232Lib* link = FDongle->Link();
    link->PulseCp2103Gpio();
    const bool ready = FDongle->RebootToCommandMode();
    if (link->AbortRequested()) return AdapterStart::Aborted;
    return ready ? AdapterStart::Ready : AdapterStart::NoCommandMode;
}

bool TInputLink::connectAnalyser(const QString& mac) {
    if (!FDongle || !FDongle->ConnectDevice(mac)) return false;
    FPump.StartAdapter();
    selectPort(comEntry(FDongle->Port()));
    DeviceType = TDeviceType::VX2400;
    FBaudIndex = Baud115200Index;
    return true;
}

TPortResult TInputLink::reopenPort() {
    LeavePort();
    return openPort();
}

bool TInputLink::Shown() {
    if (ComPort <= -1) return false;
    if (!FPump.UseDongle()) selectPort(comEntry(ComPort));
    return true;
}

TPortResult TInputLink::ChoosePort(const QString& entry) {
    selectPort(entry);
    return reopenPort();
}

TPortResult TInputLink::ChooseBaud(int index) {
    FBaudIndex = index;
    Baud = StrToIntLoose(BaudEntries().value(index)); // "9600 Baud" gives 9600
    return reopenPort();
}

void TInputLink::ChooseDevice(TDeviceType type) {
    DeviceType = type;
}

void TInputLink::SaveSettings() {
    ComPort = portOfEntry(FPortEntry);
    TInputSettings st;
    st.BleName = FPump.UseDongle() ? FBleName : QString();
    st.BleMac = FPump.UseDongle() ? FBleMac : QString();
    st.ComPort = ComPort;
    st.DeviceType = DeviceType;
    st.Baud = Baud;
    st.BridgeMode = FPump.BridgeActive();
    st.Save(SettingsFileName());
}

QString TInputLink::saveSettings() {
    try {
        SaveSettings();
    } catch (const IniFileError& e) {
        return e.Message;
    }
    return {};
}

TUsbResult TInputLink::SetUpUsb(TUsbAnalyser analyser) {
    const UsbModel model = usbModel(analyser);
    TUsbResult r;
    r.Baud = model.Baud;
    ScanPorts();
    if (FPump.UseDongle()) {
        FPump.StopAdapter(true);
        FAnalyserText.clear();
    }
    // Bridge mode goes on beside it: the port found is read as well.
    ComPort = FindUsbComPort(UsbVendorId, model.ProductId, UsbSerialNo);
    r.Port = ComPort;
    if (ComPort == 0) return r;
    // No blank here, and the data age and the line run on.
    const TPortOpen open = FPump.OpenSerial(ComPort, model.Baud);
    if (open != TPortOpen::Opened) {
        r.Result = open == TPortOpen::OpenFailed ? TUsbResult::OpenFailed : TUsbResult::SetupFailed;
        return r;
    }
    r.Result = TUsbResult::Opened;
    FBaudIndex = model.BaudIndex;
    DeviceType = model.Type;
    selectPort(comEntry(ComPort));
    Baud = model.Baud;
    r.SaveError = saveSettings();
    return r;
}

TAdapterScan TInputLink::ScanAdapter() {
    TAdapterScan r;
    if (FScanning || !FDongle) return r;
    // The adapter's waits serve the event loop: no second scan may start meanwhile.
    FScanning = true;
    struct Unlock {
        bool& Flag;
        ~Unlock() { Flag = false; }
    } unlock{FScanning};

    ScanPorts();
    FPump.StopAdapter(false);
    FAnalysers.clear();
    FAnalyserIndex = -1;
    FAnalyserText = QStringLiteral("  ");
    FBleNames.clear();
    FBleMacs.clear();
    FRestoredLabel.clear();
    changed();
    FDongle->CloseDongle();
    switch (startAdapter()) {
    case AdapterStart::NotOpened:
        // A port that was found but does not open; without an adapter its own text.
        r.Port = FDongle->Port();
        r.Result = r.Port > 0 ? TAdapterScan::OpenFailed : TAdapterScan::Failed;
        r.Error = FDongle->LastError();
        return r;
    case AdapterStart::Aborted:
        r.Result = TAdapterScan::Aborted;
        return r;
    case AdapterStart::NoCommandMode:
        r.Result = TAdapterScan::Failed;
        r.Error = FDongle->LastError();
        return r;
    case AdapterStart::Ready:
        break;
    }
    TFormRs232Lib* link = FDongle->Link();
    link->Delay(ScanPauseTicks);
    const int n = FDongle->ScanDevices(FBleNames, FBleMacs);
    if (link->AbortRequested()) {
        r.Result = TAdapterScan::Aborted;
        return r;
    }
    if (n == 0 && !FDongle->LastError().isEmpty()) {
        r.Result = TAdapterScan::Failed;
        r.Error = FDongle->LastError();
        return r;
    }
    r.Result = TAdapterScan::Scanned;
    r.Count = n;
    for (int i = 0; i < n; ++i)
        FAnalysers.append(DeviceLabel(FBleNames[i]));
    if (n == 1) {
        FScanning = false;
        r.Choice = ChooseAnalyser(0);
    }
    return r;
}

TAnalyserChoice TInputLink::ChooseAnalyser(int index) {
    TAnalyserChoice r;
    if (index >= 0 && index < FAnalysers.size()) {
        FAnalyserIndex = index;
        FAnalyserText = FAnalysers[index];
    }
    if (FPump.BridgeActive()) {
        FPump.ChooseBridgeDevice(FAnalyserText);
        return r;
    }
    if (index < 0 || index >= FBleMacs.size() || index >= FBleNames.size()) return r;
    if (!connectAnalyser(FBleMacs[index])) return r;
    FBleMac = FBleMacs[index];
    // The entry restored at start is a label already.
    FBleName = !FRestoredLabel.isEmpty() && FBleNames[index] == FRestoredLabel
                   ? FRestoredLabel
                   : DeviceLabel(FBleNames[index]);
    r.Connected = true;
    r.Label = FBleName;
    r.SaveError = saveSettings();
    return r;
}

void TInputLink::AbortScan() {
    // Only a running scan is told to stop: an abort also ends every later read of the
    // link, which would stop a connected analyser's data.
    if (FScanning && FDongle && FDongle->Link()) FDongle->Link()->RequestAbort();
}

void TInputLink::BridgeOn(QString& saveError) {
    startBridgeMode();
    FClosedStatus = Closed;
    TicksSinceData = 0;
    DeviceType = TDeviceType::VX2400;
    saveError = saveSettings();
}

void TInputLink::BridgeOff() {
    unlockPort();
    // An open port is left alone and read on.
    FPump.StopBridgeMode();
}

void TInputLink::Shutdown() {
    FPump.StopAdapter(true);
    // Also when the bridge was never started: one left from an earlier run goes too.
    FBridge.StopBridge();
    LeavePort();
}

void TInputLink::Tick(bool discard) {
    FPump.SetDiscard(discard);
    FPump.Tick();
}
