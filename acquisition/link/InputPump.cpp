#include "acquisition/link/InputPump.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/BridgeConnection.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "platform/Codec.h"

#include <algorithm>
#include <chrono>
#include <QThread>

namespace {
const QString NoDeviceText = QStringLiteral("Kann kein Gerät über den Bluetooth Server verbinden");
const QString ChooseDeviceText = QStringLiteral("Bitte Gerät auswählen.");
constexpr qint64 TickMs = 100;
// The analyser needs this long after its close command before the port goes.
constexpr int ClosePauseMs = 300;
} // namespace

TInputPump::TInputPump() : FSerial(std::make_unique<TSerial>()) {}

TInputPump::~TInputPump() {
    FSerial->Close();
}

qint64 TInputPump::now() const {
    if (Clock) return Clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TInputPump::setMode(TInputMode mode) {
    if (mode != FMode) FLastAdapterTick = -1;
    FMode = mode;
}

bool TInputPump::LinkUp() const {
    if (FMode == TInputMode::Adapter) return FDongle && FDongle->MldpConnected() && !FDongle->Lost();
    return (FSerial->Active() && !FSerial->Lost()) || (FBridge && FBridge->IsConnected());
}

void TInputPump::NewPort() {
    FSerial->Close();
    FSerial = std::make_unique<TSerial>();
}

TPortOpen TInputPump::OpenSerial(int port, int baud, const QByteArray& greeting) {
    if (FSerial->Active()) FSerial->Close();
    const TPortOpen result = OpenSerialPort(*FSerial, port, baud, greeting);
    if (result == TPortOpen::Opened) FLossReported = false;
    return result;
}

void TInputPump::CloseSerial() {
    // A port whose set-up failed is tried once more, so that the analyser hears its
    // close command.
    if (FSerial->Handle() && !FSerial->Active()) FSerial->Setup();
    if (FSerial->Active()) FSerial->WriteString("W904\r");
    QThread::msleep(ClosePauseMs);
    FSerial->Close();
}

void TInputPump::StartAdapter() {
    if (FSerial->Active()) FSerial->Close();
    setMode(TInputMode::Adapter);
    FLossReported = false;
}

void TInputPump::StopAdapter(bool close) {
    if (FMode == TInputMode::Adapter) setMode(TInputMode::Serial);
    if (close && FDongle) FDongle->CloseDongle();
}

void TInputPump::Tick() {
    ++FBridgeTicks;
    DataTimeoutTicks = DeviceType == TDeviceType::Hvl3300 ? 1200 : 100;
    if (FMode == TInputMode::Adapter) {
        if (FDongle) pumpAdapter();
    } else if (FSerial->Active()) {
        pumpSerial();
    }
    if (FMode == TInputMode::Bridge) bridgeStep();
}

void TInputPump::linkGone() {
    // Nothing measured comes any more: the last values must not be recorded as if.
    ClearMeasurement();
    TicksSinceData = DataTimeoutTicks;
    FLineBuffer.clear();
    if (FLossReported) return;
    FLossReported = true;
    if (LinkLost) LinkLost();
}

void TInputPump::pumpAdapter() {
    if (FDongle->Lost()) {
        linkGone();
        return;
    }
    // A silent tick waits up to a second for its line: the age counts the time that
    // passed, not the ticks, so stale values still go after the time-out.
    const qint64 t = now();
    qint64 steps = 1;
    if (FLastAdapterTick >= 0) steps = std::max<qint64>(1, (t - FLastAdapterTick) / TickMs);
    FLastAdapterTick = t;
    for (qint64 i = 0; i < steps && TicksSinceData < DataTimeoutTicks; ++i)
        AgeStep();
    QString line;
    FDongle->ReadDataLine(line);
    if (FDongle->Lost()) {
        linkGone();
        return;
    }
    if (line.size() > 1 && !FDiscard) {
        if (LineSeen) LineSeen(line);
        ParseCodeLine(line);
    }
}

void TInputPump::bridgeStep() {
    if (!FBridge) return;
    try {
        switch (FBridgeState) {
        case BridgeRestart:
            FBridge->DisconnectBridge();
            FBridge->StopBridge();
            FBridgeState = BridgeStart;
            break;
        case BridgeStart:
            // A failed start has been reported by the start itself.
            if (FBridge->StartBridge()) {
                FBridgeState = BridgeConnect;
                FConnectSince = now();
            } else {
                setMode(TInputMode::Serial);
            }
            break;
        case BridgeConnect: {
            bool connected = false;
            try {
                connected = FBridge->ConnectBridge(FBridgeHost, FBridgePort);
            } catch (const BridgeError&) {
                // A bridge just started may not listen yet: a refused connect is tried
                // again at the next ticks for a while.
                if (now() - FConnectSince < BridgeConnectLimitMs) break;
                throw;
            }
            if (connected)
                FBridgeState = BridgeScan;
            else
                setMode(TInputMode::Serial);
            break;
        }
        case BridgeScan:
            FBridge->StartScan();
            FBridgeTicks = 0;
            FBridgeState = BridgeQuery;
            break;
        case BridgeQuery:
            FBridgeDevices.clear();
            FBridge->QueryDevices(FBridgeDevices);
            if (FBridgeDevices.size() == 1) {
                // The bridge opens a single device by itself; nothing is sent.
                if (BridgeDevicesListed) BridgeDevicesListed(FBridgeDevices);
                DeviceType = TDeviceType::VX2400;
                FBridgeState = BridgeData;
            } else if (FBridgeDevices.size() > 1) {
                FBridgeState = BridgeChoose;
                if (BridgeDevicesListed) BridgeDevicesListed(FBridgeDevices);
                if (Inform) Inform(ChooseDeviceText);
            } else if (FBridgeTicks > BridgeTimeoutTicks) {
                bridgeFailure(NoDeviceText, false);
            }
            break;
        case BridgeChoose:
            break; // the user's choice moves on (ChooseBridgeDevice)
        case BridgeAwaitSelection:
            FBridgeDevices.clear();
            if (FBridge->GetSelection())
                FBridgeState = BridgeData;
            else if (FBridgeTicks > BridgeTimeoutTicks)
                bridgeFailure(NoDeviceText, false);
            break;
        case BridgeData: {
            // Apart from the serial port's line buffer: a port may be read beside.
            QString line = FBridgeLine;
            const bool got = FBridge->GetData(line);
            if (got) FBridgeLine = line;
            AgeStep();
            if (got && FBridgeLine.size() >= 2 && !FDiscard) {
                if (LineSeen) LineSeen(FBridgeLine);
                ParseCodeLine(FBridgeLine);
            }
            break;
        }
        default:
            break;
        }
    } catch (const BridgeError& e) {
        // Said once: bridge mode ends, the pump goes on.
        bridgeFailure(e.Message, true);
    }
}

void TInputPump::bridgeFailure(const QString& message, bool lost) {
    // An open serial port stays and is read on.
    setMode(TInputMode::Serial);
    FBridge->DisconnectBridge();
    FBridge->StopBridge();
    if (lost) {
        ClearMeasurement();
        TicksSinceData = DataTimeoutTicks;
        FBridgeLine.clear();
    }
    if (Inform) Inform(message);
    if (BridgeEnded) BridgeEnded();
}

void TInputPump::StartBridgeMode() {
    if (FMode == TInputMode::Adapter && FDongle) FDongle->CloseDongle();
    if (FSerial->Active()) FSerial->Close();
    FBridgeState = BridgeRestart;
    FBridgeLine.clear();
    setMode(TInputMode::Bridge);
}

void TInputPump::StopBridgeMode() {
    // An open serial port is left alone.
    if (FMode == TInputMode::Bridge) setMode(TInputMode::Serial);
    if (!FBridge) return;
    FBridge->DisconnectBridge();
    FBridge->StopBridge();
}

void TInputPump::ChooseBridgeDevice(const QString& label) {
    if (FMode != TInputMode::Bridge || FBridgeState != BridgeChoose || !FBridge) return;
    FBridgeTicks = 0;
    QString reply = label; // the reply is not used
    try {
        FBridge->SetDevice(reply);
    } catch (const BridgeError& e) {
        bridgeFailure(e.Message, true);
        return;
    }
    FBridgeState = BridgeAwaitSelection;
}

void TInputPump::AgeStep() {
    if (TicksSinceData < DataTimeoutTicks) {
        ++TicksSinceData;
        if (TicksSinceData >= DataTimeoutTicks) ClearMeasurement();
    }
}

void TInputPump::ClearMeasurement() {
    PendingValues.Clear();
    MeasuredValues.Clear();
    HeaderSeen = 0;
}

void TInputPump::LinkOpened() {
    TicksSinceData = 0;
    FLossReported = false;
    FLineBuffer.clear();
}

void TInputPump::handOver(const QString& Line) {
    if (LineSeen) LineSeen(Line);
    ParseDeviceLine(Line);
}

bool TInputPump::Assemble(unsigned char Byte, QString& Line) {
    if (Byte == 13) {
        Line = FLineBuffer;
        FLineBuffer.clear();
        return true;
    }
    // A link that never sends CR must not grow the buffer without end.
    if (Byte >= 32 && FLineBuffer.size() < MaxLineLength) FLineBuffer.append(Win1252Char(Byte));
    return false;
}

int TInputPump::Feed(const QByteArray& Bytes) {
    int lines = 0;
    QString line;
    for (const char c : Bytes) {
        if (!Assemble(static_cast<unsigned char>(c), line)) continue;
        ++lines;
        if (!FDiscard) handOver(line);
    }
    return lines;
}

void TInputPump::pumpSerial() {
    const int n = FSerial->InQueueCount();
    if (FSerial->Lost()) {
        // The device went away: its values go now, and it is said once.
        linkGone();
        return;
    }
    AgeStep();
    if (n <= 0) return;
    QByteArray bytes(std::min(n, 4096), '\0');
    const int got = FSerial->Read(bytes.data(), int(bytes.size()));
    if (got > 0) Feed(bytes.left(got));
}
