#include "acquisition/link/InputPump.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/BridgeConnection.h"
#include "acquisition/link/FormDongle.h"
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

void TInputPump::setPath(TInputPath path) {
    if (path != FPath) FLastAdapterTick = -1;
    FPath = path;
}

bool TInputPump::LinkUp() const {
    switch (FPath) {
    case TInputPath::Serial:
        return FSerial->Active && !FSerial->Lost();
    case TInputPath::Adapter:
        return FDongle && FDongle->MldpConnected && !FDongle->Lost();
    case TInputPath::Bridge:
        return FBridge && FBridge->IsConnected();
    case TInputPath::None:
        break;
    }
    return false;
}

void TInputPump::NewPort() {
    FSerial->Close();
    FSerial = std::make_unique<TSerial>();
    if (FPath == TInputPath::Serial) setPath(TInputPath::None);
}

TPortOpen TInputPump::OpenSerial(int port, int baud, const QByteArray& greeting) {
    if (FSerial->Active) FSerial->Close();
    const TPortOpen result = OpenSerialPort(*FSerial, port, baud, greeting);
    if (result == TPortOpen::Opened) {
        // The adapter and the bridge keep their path until they are ended.
        if (FPath == TInputPath::None) setPath(TInputPath::Serial);
        FLossReported = false;
    } else if (FPath == TInputPath::Serial) {
        setPath(TInputPath::None);
    }
    return result;
}

void TInputPump::CloseSerial() {
    // A port whose set-up failed is tried once more, so that the analyser hears its
    // close command.
    if (FSerial->Handle && !FSerial->Active) FSerial->Setup();
    if (FSerial->Active) FSerial->WriteString("W904\r");
    QThread::msleep(ClosePauseMs);
    FSerial->Close();
    if (FPath == TInputPath::Serial) setPath(TInputPath::None);
}

void TInputPump::StartAdapter() {
    if (FSerial->Active) FSerial->Close();
    setPath(TInputPath::Adapter);
    FLossReported = false;
}

void TInputPump::StopAdapter(bool close) {
    if (FPath == TInputPath::Adapter) setPath(TInputPath::None);
    if (close && FDongle) FDongle->CloseDongle();
}

void TInputPump::Tick() {
    ++BridgeTicks;
    DataTimeoutTicks = DeviceType == 1 ? 1200 : 100;
    switch (FPath) {
    case TInputPath::Adapter:
        if (FDongle) pumpAdapter();
        break;
    case TInputPath::Serial:
        if (FSerial->Active) pumpSerial();
        break;
    case TInputPath::Bridge:
        bridgeStep();
        break;
    case TInputPath::None:
        break;
    }
}

void TInputPump::linkGone() {
    // Nothing measured comes any more: the last values must not be recorded as if.
    ClearMeasurement();
    TicksSinceData = DataTimeoutTicks;
    LineBuffer.clear();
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
                setPath(TInputPath::None);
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
                setPath(TInputPath::None);
            break;
        }
        case BridgeScan:
            FBridge->StartScan();
            BridgeTicks = 0;
            FBridgeState = BridgeQuery;
            break;
        case BridgeQuery:
            FBridgeDevices.clear();
            FBridge->QueryDevices(FBridgeDevices);
            if (FBridgeDevices.size() == 1) {
                // The bridge opens a single device by itself; nothing is sent.
                if (BridgeDevicesListed) BridgeDevicesListed(FBridgeDevices);
                DeviceType = 9;
                FBridgeState = BridgeData;
            } else if (FBridgeDevices.size() > 1) {
                FBridgeState = BridgeChoose;
                if (BridgeDevicesListed) BridgeDevicesListed(FBridgeDevices);
                if (Inform) Inform(ChooseDeviceText);
            } else if (BridgeTicks > BridgeTimeoutTicks) {
                bridgeFailure(NoDeviceText, false);
            }
            break;
        case BridgeChoose:
            break; // the user's choice moves on (ChooseBridgeDevice)
        case BridgeAwaitSelection:
            FBridgeDevices.clear();
            if (FBridge->GetSelection())
                FBridgeState = BridgeData;
            else if (BridgeTicks > BridgeTimeoutTicks)
                bridgeFailure(NoDeviceText, false);
            break;
        case BridgeData: {
            QString line = LineBuffer;
            const bool got = FBridge->GetData(line);
            if (got) LineBuffer = line;
            AgeStep();
            if (got && LineBuffer.size() >= 2 && !FDiscard) {
                if (LineSeen) LineSeen(LineBuffer);
                ParseCodeLine(LineBuffer);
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
    setPath(TInputPath::None);
    FBridge->DisconnectBridge();
    FBridge->StopBridge();
    if (lost) {
        ClearMeasurement();
        TicksSinceData = DataTimeoutTicks;
        LineBuffer.clear();
    }
    if (Inform) Inform(message);
    if (BridgeEnded) BridgeEnded();
}

void TInputPump::StartBridgeMode() {
    if (FPath == TInputPath::Adapter && FDongle) FDongle->CloseDongle();
    if (FSerial->Active) FSerial->Close();
    FBridgeState = BridgeRestart;
    setPath(TInputPath::Bridge);
}

void TInputPump::StopBridgeMode() {
    if (FPath == TInputPath::Bridge) setPath(TInputPath::None);
    if (!FBridge) return;
    FBridge->DisconnectBridge();
    FBridge->StopBridge();
}

void TInputPump::ChooseBridgeDevice(const QString& label) {
    if (FPath != TInputPath::Bridge || FBridgeState != BridgeChoose || !FBridge) return;
    BridgeTicks = 0;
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
    LineBuffer.clear();
}

void TInputPump::handOver(const QString& Line) {
    if (LineSeen) LineSeen(Line);
    ParseDeviceLine(Line);
}

bool TInputPump::Assemble(unsigned char Byte, QString& Line) {
    if (Byte == 13) {
        Line = LineBuffer;
        LineBuffer.clear();
        return true;
    }
    // A link that never sends CR must not grow the buffer without end.
    if (Byte >= 32 && LineBuffer.size() < MaxLineLength) LineBuffer.append(Win1252Char(Byte));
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
