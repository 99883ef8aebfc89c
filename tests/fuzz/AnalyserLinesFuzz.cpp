// Analyser bytes for every device type, through the line assembly into the parsers:
// nothing breaks, every CR ends one line, values stay finite, and a line too short for
// the Quadra's format changes nothing.
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputPump.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

namespace {

bool SameSet(const TMeasurementSet& a, const TMeasurementSet& b) {
    for (int ch = 1; ch <= ChannelCount; ++ch) {
        if (a.Present[ch] != b.Present[ch]) return false;
        if (a.Values[ch] != b.Values[ch] && !(std::isnan(a.Values[ch]) && std::isnan(b.Values[ch])))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    return 0;
}

// Input: one byte of settings (device type 1 to 9, mg/m³, reference O2), then the bytes
// the port received.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ResetInputState();
    ResetSettingsToInitial();
    DeviceType = DeviceTypeFromStored(1 + data[0] % 9);
    ShowMg = data[0] & 0x10;
    O2Reference = data[0] & 0x20;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);

    int lines = 0;
    TInputPump pump;
    pump.LineSeen = [&](const QString& line) {
        ++lines;
        fuzz::Check(line.size() <= MaxLineLength, "a line is cut at its limit");
        for (const QChar c : line)
            fuzz::Check(c.unicode() >= 32, "a line holds no control character");
    };
    // The Quadra's rule: a line shorter than six characters is dropped whole.
    const bool quadra = DeviceType == TDeviceType::HvlQuadra;
    int from = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\r') continue;
        const QByteArray piece = bytes.mid(from, i - from + (i < bytes.size() ? 1 : 0));
        from = int(i) + 1;
        const TMeasurementSet measured = MeasuredValues;
        const int age = TicksSinceData;
        const QString pending = pump.LineBuffer();
        const int complete = pump.Feed(piece);
        fuzz::Check(complete == (piece.endsWith('\r') ? 1 : 0), "every CR ends one line");
        if (quadra && complete == 1) {
            qsizetype kept = pending.size();
            for (const char b : piece)
                if (static_cast<unsigned char>(b) >= 32) ++kept;
            if (kept < 6)
                fuzz::Check(SameSet(measured, MeasuredValues) && age == TicksSinceData,
                            "a too-short line changes nothing");
        }
    }
    for (int ch = 1; ch <= ChannelCount; ++ch)
        if (MeasuredValues.Present[ch])
            fuzz::Check(std::isfinite(MeasuredValues.Values[ch]), "a present value is a number",
                        QString::number(ch));
    fuzz::Check(lines == bytes.count('\r'), "the window sees every line");
    return 0;
}
