#include "acquisition/link/InputPump.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "acquisition/link/Serial.h"
#include "platform/Codec.h"

#include <algorithm>

void TInputPump::Tick() {
    ++BridgeTicks;
    DataTimeoutTicks = DeviceType == 1 ? 1200 : 100;
    if (Serial && Serial->Active) pumpSerial();
    // The adapter and bridge paths join here.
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
