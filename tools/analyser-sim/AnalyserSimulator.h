#pragma once
// The lines a flue gas analyser of each KOVIN device type sends per measurement, with
// values drifting slowly around a typical oil burner state, and the noise a bad link
// adds to them. No device here: the program and the tests both take the bytes from it.
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <random>

namespace analysersim {

// Channel numbers as KOVIN counts them: 1 O2, 2 CO2, 3 CO, 4 NO, 5 NO2, 6 NOx, 7 SO2,
// 8 air temperature, 9 flue gas temperature, 10 lambda, 11 efficiency, 12 draught,
// 13 flue gas loss, 14 reference O2.
inline constexpr int SimChannelCount = 14;

struct SimBlock {
    // The lines of one measurement as the analyser means them: Windows-1252, no CR.
    QList<QByteArray> Lines;
    // What the block writes on the link: every line with its CR, noise mixed in.
    QByteArray Wire;
    // Per channel (index 1 to 14): whether the block carries it, and the value the
    // program should read from it at the ppm setting, exactly as written in the line.
    std::array<bool, SimChannelCount + 1> Carried{};
    std::array<double, SimChannelCount + 1> Values{};
};

class AnalyserSimulator {
public:
    AnalyserSimulator(int deviceType, uint32_t seed, bool noise = false);

    static bool IsDeviceType(int deviceType) { return deviceType >= 1 && deviceType <= 9; }
    // The entry of KOVIN's device list for the type.
    static QString DeviceName(int deviceType);
    // Whether a line that is no measurement leaves the type's parser untouched; the
    // column and semicolon formats read every line, so junk lines stay off for them.
    static bool ToleratesJunkLines(int deviceType);

    int DeviceType() const { return FType; }
    // The next measurement; the values move on by one step first.
    SimBlock NextBlock();

private:
    void Step();
    void KeywordBlock(SimBlock& b) const;
    void CodeBlock(SimBlock& b) const;
    void ColumnBlock(SimBlock& b) const;
    void SemicolonBlock(SimBlock& b) const;
    // Derived quantities of the current state, by channel.
    double Quantity(int channel) const;

    QByteArray Encode(const QList<QByteArray>& lines);
    QByteArray WithControlBytes(const QByteArray& bytes);
    QByteArray TailJunk(int minLength, int maxLength, bool highBytes);
    QByteArray JunkLine();
    int Roll(int lo, int hi);
    bool Chance(double p);

    int FType;
    bool FNoise;
    uint32_t FBlockNumber = 0;
    // The measured quantities by channel; the others are derived from them.
    std::array<double, SimChannelCount + 1> FGas{};
    std::mt19937 FValueRng;
    std::mt19937 FNoiseRng;
};

} // namespace analysersim
