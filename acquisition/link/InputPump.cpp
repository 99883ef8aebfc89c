#include "acquisition/link/InputPump.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/BridgeClient.h"
#include "acquisition/link/FormDongle.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "acquisition/link/Serial.h"
#include "platform/Codec.h"

#include <algorithm>
#include <chrono>

namespace {
const QString NoDeviceText = QStringLiteral("Kann kein Gerät über den Bluetooth Server verbinden");
const QString ChooseDeviceText = QStringLiteral("Bitte Gerät auswählen.");
constexpr qint64 TickMs = 100;
} // namespace

qint64 TInputPump::now() const {
    if (Clock) return Clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TInputPump::Tick() {
    ++BridgeTicks;
    DataTimeoutTicks = DeviceType == 1 ? 1200 : 100;
    if (!UseDongle) FLastAdapterTick = -1;
    if (UseDongle) {
        if (Dongle) pumpAdapter();
    } else if (Serial && Serial->Active) {
        pumpSerial();
    } else if (FAgeAfterLoss) {
        // The bridge went away: its last values must not stand; they go with the age.
        AgeStep();
        if (TicksSinceData >= DataTimeoutTicks) FAgeAfterLoss = false;
    }
    if (BridgeActive) bridgeStep();
}

void TInputPump::pumpAdapter() {
    // A silent tick waits up to a second for its line: the age counts the time that
    // passed, not the ticks, so stale values still go after the time-out.
    const qint64 t = now();
    qint64 steps = 1;
    if (FLastAdapterTick >= 0) steps = std::max<qint64>(1, (t - FLastAdapterTick) / TickMs);
    FLastAdapterTick = t;
    for (qint64 i = 0; i < steps && TicksSinceData < DataTimeoutTicks; ++i)
        AgeStep();
    QString line;
    Dongle->ReadDataLine(line);
    if (line.size() > 1 && !Discard) {
        if (LineSeen) LineSeen(line);
        ParseCodeLine(line);
    }
}

void TInputPump::bridgeStep() {
    if (!Bridge) return;
    try {
        switch (BridgeState) {
        case BridgeRestart:
            Bridge->DisconnectBridge();
            Bridge->StopBridge();
            BridgeState = BridgeStart;
            break;
        case BridgeStart:
            // A failed start has been reported by the start itself.
            if (Bridge->StartBridge()) {
                BridgeState = BridgeConnect;
                FConnectSince = -1;
            } else {
                BridgeActive = false;
            }
            break;
        case BridgeConnect: {
            if (FConnectSince < 0) FConnectSince = now();
            bool connected = false;
            try {
                connected = Bridge->ConnectBridge(BridgeHost, BridgePort);
            } catch (const BridgeError&) {
                // A bridge just started may not listen yet: a refused connect is tried
                // again at the next ticks for a while.
                if (now() - FConnectSince < BridgeConnectLimitMs) break;
                throw;
            }
            if (connected)
                BridgeState = BridgeScan;
            else
                BridgeActive = false;
            break;
        }
        case BridgeScan:
            Bridge->StartScan();
            BridgeTicks = 0;
            BridgeState = BridgeQuery;
            break;
        case BridgeQuery:
            BridgeDevices.clear();
            Bridge->QueryDevices(BridgeDevices);
            if (BridgeDevices.size() == 1) {
                // The bridge opens a single device by itself; nothing is sent.
                if (BridgeDevicesListed) BridgeDevicesListed(BridgeDevices);
                DeviceType = 9;
                BridgeState = BridgeData;
            } else if (BridgeDevices.size() > 1) {
                BridgeState = BridgeChoose;
                if (BridgeDevicesListed) BridgeDevicesListed(BridgeDevices);
                if (Inform) Inform(ChooseDeviceText);
            } else if (BridgeTicks > BridgeTimeoutTicks) {
                bridgeFailure(NoDeviceText, false);
            }
            break;
        case BridgeChoose:
            break; // the user's choice moves on (ChooseBridgeDevice)
        case BridgeAwaitSelection:
            BridgeDevices.clear();
            if (Bridge->GetSelection())
                BridgeState = BridgeData;
            else if (BridgeTicks > BridgeTimeoutTicks)
                bridgeFailure(NoDeviceText, false);
            break;
        case BridgeData: {
            QString line = LineBuffer;
            const bool got = Bridge->GetData(line);
            if (got) LineBuffer = line;
            AgeStep();
            if (got && LineBuffer.size() >= 2 && !Discard) {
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
    BridgeActive = false;
    Bridge->DisconnectBridge();
    Bridge->StopBridge();
    if (lost) FAgeAfterLoss = true;
    if (Inform) Inform(message);
    if (BridgeEnded) BridgeEnded();
}

void TInputPump::StartBridgeMode() {
    BridgeState = BridgeRestart;
    BridgeActive = true;
    FAgeAfterLoss = false;
}

void TInputPump::StopBridgeMode() {
    BridgeActive = false;
    if (!Bridge) return;
    Bridge->DisconnectBridge();
    Bridge->StopBridge();
}

void TInputPump::ChooseBridgeDevice(const QString& label) {
    if (!BridgeActive || BridgeState != BridgeChoose || !Bridge) return;
    BridgeTicks = 0;
    QString reply = label; // the reply is not used
    try {
        Bridge->SetDevice(reply);
    } catch (const BridgeError& e) {
        bridgeFailure(e.Message, true);
        return;
    }
    BridgeState = BridgeAwaitSelection;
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
    FAgeAfterLoss = false;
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
        if (!Discard) handOver(line);
    }
    return lines;
}

void TInputPump::pumpSerial() {
    AgeStep();
    const int n = Serial->InQueueCount();
    if (Serial->Lost() && !FLossReported) {
        // The device went away: say so; the data age runs on and clears the values.
        FLossReported = true;
        if (LinkLost) LinkLost();
    }
    if (n <= 0) return;
    QByteArray bytes(std::min(n, 4096), '\0');
    const int got = Serial->Read(bytes.data(), int(bytes.size()));
    if (got > 0) Feed(bytes.left(got));
}
