#include "tools/analyser-sim/AnalyserSimulator.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <span>

namespace analysersim {

namespace {

enum : int { O2 = 1, CO2, CO, NO, NO2, NOx, SO2, TL, TG, Lambda, Eta, P, QA, O2Ref };

// Light fuel oil: CO2 at stoichiometric combustion, and the Siegert factors of the loss.
constexpr double Co2Max = 15.4;
constexpr double SiegertA2 = 0.68;
constexpr double SiegertB = 0.007;
// The reference O2 the keyword analysers print and the MiraNT refers its extra column to.
constexpr double ReferenceO2 = 3.0;

QByteArray Number(double value, int decimals, bool comma) {
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (comma) text.replace('.', ',');
    return text;
}

// Writes `value` as the line will carry it and notes what the program reads from that
// text (negated for analysers that send a channel with the opposite sign).
QByteArray Put(SimBlock& b, int ch, double value, int decimals, bool comma, double sign = 1.0) {
    const QByteArray text = Number(sign * value, decimals, comma);
    b.Carried[ch] = true;
    const QByteArray point = QByteArray(text).replace(',', '.');
    double read = 0.0;
    std::from_chars(point.constData(), point.constData() + point.size(), read); // not the C locale's strtod
    b.Values[ch] = sign * read;
    return text;
}

struct CodeChannel {
    int Channel;
    int Code;
    int Decimals;
};

constexpr CodeChannel cO2{O2, 51, 2}, cCO2{CO2, 52, 2}, cCO{CO, 53, 0}, cNO{NO, 57, 0}, cNO2{NO2, 61, 0},
    cNOx{NOx, 513, 0}, cSO2{SO2, 65, 0}, cTL{TL, 40, 1}, cTG{TG, 41, 1}, cLambda{Lambda, 92, 2}, cP{P, 80, 2},
    cQA{QA, 90, 1};

// What each code-line analyser measures, O2 first so that a referencing program has the
// current O2 before the gases. The Mira sends NO before NO2: the program forms its NOx
// at the NO2 line from the stored NO and NO2.
std::span<const CodeChannel> CodeChannelsOf(int type) {
    static constexpr CodeChannel mira[] = {cO2, cCO2, cCO, cNO, cNO2, cSO2, cTL, cTG, cLambda, cP, cQA};
    static constexpr CodeChannel hvl80[] = {cO2, cCO2, cCO, cTL, cTG, cLambda, cP, cQA};
    static constexpr CodeChannel quadra[] = {cO2, cCO2, cCO, cNO, cNO2, cSO2, cTL, cTG, cP, cQA};
    static constexpr CodeChannel kq310[] = {cO2, cCO2, cCO, cNO, cNOx, cTL, cTG, cLambda, cP, cQA};
    static constexpr CodeChannel vx5x00[] = {cO2,  cCO2, cCO, cNO,     cNO2, cNOx,
                                             cSO2, cTL,  cTG, cLambda, cP,   cQA};
    switch (type) {
    case 2:
        return mira;
    case 3:
    case 9:
        return hvl80;
    case 4:
        return quadra;
    case 7:
        return kq310;
    default:
        return vx5x00;
    }
}

// MiraNT column codes in the order it sends them; channel 0 is its CO referenced to
// 3 % O2, a column KOVIN has no channel for.
struct SemicolonColumn {
    int Code;
    int Channel;
    int Decimals;
};
constexpr SemicolonColumn MiraNtColumns[] = {
    {3, O2, 2}, {10, CO2, 2}, {4, CO, 0}, {5, NO, 0},      {7, NO2, 0},  {14, NOx, 0}, {6, SO2, 0},
    {0, TL, 1}, {1, TG, 1},   {2, P, 2},  {13, Lambda, 2}, {12, Eta, 1}, {11, QA, 1},  {16, 0, 0}};

// Noise: how often per line (per block for junk lines) each kind of disturbance comes.
constexpr double ControlByteChance = 0.3;
constexpr double LineFeedChance = 0.3;
constexpr double HighByteTailChance = 0.15;
constexpr double OverlongChance = 0.06;
constexpr double JunkLineChance = 0.25;
// TAB twice: the commonest stray byte on such links.
constexpr char ControlBytes[] = {'\t', '\t', '\n', '\0', '\a', '\b', 0x02, 0x03, 0x11, 0x13, 0x1b, 0x1f};

// The quantities the analyser measures: each drifts around its mean, pulled back a little
// every step and kept within what a running burner shows.
struct Drifting {
    int Channel;
    double Mean;
    double Sigma;
    double Lo;
    double Hi;
};
constexpr Drifting MeasuredQuantities[] = {{O2, 8.0, 0.08, 3.0, 15.0},    {CO, 40.0, 2.0, 5.0, 400.0},
                                           {NO, 60.0, 1.0, 20.0, 150.0},  {NO2, 3.0, 0.2, 0.0, 20.0},
                                           {SO2, 5.0, 0.3, 0.0, 40.0},    {TL, 20.0, 0.05, 5.0, 35.0},
                                           {TG, 150.0, 0.8, 90.0, 260.0}, {P, -0.10, 0.005, -0.40, 0.05}};

bool IsCodeLineType(int type) {
    return type != 1 && type != 5 && type != 6;
}

} // namespace

AnalyserSimulator::AnalyserSimulator(int deviceType, uint32_t seed, bool noise)
    : FType(deviceType), FNoise(noise), FValueRng(seed), FNoiseRng(seed ^ 0x9e3779b9u) {
    for (const Drifting& q : MeasuredQuantities)
        FGas[q.Channel] = q.Mean;
}

QString AnalyserSimulator::DeviceName(int deviceType) {
    static const char* const names[] = {"HVL 3300,3800", "HVL Mira",  "HVL80 ",     "HVL Quadra", "HVL 6300",
                                        "HVL MiraNT",    "HVL KQ310", "HVL VX5x00", "VX2400"};
    return IsDeviceType(deviceType) ? QString::fromLatin1(names[deviceType - 1]) : QString();
}

bool AnalyserSimulator::ToleratesJunkLines(int deviceType) {
    return deviceType != 5 && deviceType != 6;
}

void AnalyserSimulator::Step() {
    for (const Drifting& q : MeasuredQuantities) {
        double& x = FGas[q.Channel];
        x = std::clamp(x + 0.05 * (q.Mean - x) + std::normal_distribution<double>(0.0, q.Sigma)(FValueRng),
                       q.Lo, q.Hi);
    }
}

double AnalyserSimulator::Quantity(int channel) const {
    const double dry = 21.0 - FGas[O2];
    const double loss = (FGas[TG] - FGas[TL]) * (SiegertA2 / dry + SiegertB);
    switch (channel) {
    case 0: // the MiraNT's referenced CO
        return FGas[CO] * (21.0 - ReferenceO2) / dry;
    case CO2:
        return Co2Max * dry / 21.0;
    case NOx:
        return FGas[NO] + FGas[NO2];
    case Lambda:
        return 21.0 / dry;
    case Eta:
        return 100.0 - loss;
    case QA:
        return loss;
    case O2Ref:
        return ReferenceO2;
    default:
        return FGas[channel];
    }
}

SimBlock AnalyserSimulator::NextBlock() {
    Step();
    ++FBlockNumber;
    SimBlock b;
    switch (FType) {
    case 1:
        KeywordBlock(b);
        break;
    case 5:
        ColumnBlock(b);
        break;
    case 6:
        SemicolonBlock(b);
        break;
    default:
        CodeBlock(b);
        break;
    }
    b.Wire = Encode(b.Lines);
    return b;
}

// A printout in German: decimal commas, the value in the second word, or in the third
// after a colon. The gas lines that make the program publish come last.
void AnalyserSimulator::KeywordBlock(SimBlock& b) const {
    struct Row {
        const char* Label;
        int Channel;
        int Decimals;
        const char* Unit;
        bool Colon;
    };
    static constexpr Row rows[] = {
        {"O2      ", O2, 1, "%", false},
        {"CO2     ", CO2, 1, "%", false},
        {"CO      ", CO, 0, "ppm", false},
        {"T-Luft  ", TL, 1,
         "\xb0"
         "C",
         true},
        {"T-Gas   ", TG, 1,
         "\xb0"
         "C",
         true},
        {"Lambda  ", Lambda, 2, "", true},
        {"Eta     ", Eta, 1, "%", true},
        {"O2-Bezug", O2Ref, 1, "%", true},
        {"NO      ", NO, 0, "ppm", false},
        {"NO2     ", NO2, 0, "ppm", false},
        {"NOx     ", NOx, 0, "ppm", false},
        {"SO2     ", SO2, 0, "ppm", false},
    };
    for (const Row& r : rows) {
        QByteArray line = QByteArray(r.Label) + (r.Colon ? " : " : " ");
        line += Put(b, r.Channel, Quantity(r.Channel), r.Decimals, true).rightJustified(6);
        if (*r.Unit) line += QByteArray(" ") + r.Unit;
        b.Lines.append(line);
    }
}

// Three-digit code, status "G", the value, and a closing blank that is not part of it.
void AnalyserSimulator::CodeBlock(SimBlock& b) const {
    for (const CodeChannel& c : CodeChannelsOf(FType)) {
        // The VX2400 reports draught with the opposite sign.
        const double sign = (FType == 9 && c.Channel == P) ? -1.0 : 1.0;
        const QByteArray value = Put(b, c.Channel, Quantity(c.Channel), c.Decimals, false, sign);
        b.Lines.append(QByteArray::number(c.Code).rightJustified(3, '0') + 'G' + value.rightJustified(8) +
                       ' ');
    }
}

// The measurement number, then O2, CO, NO, NO2 and SO2 in columns of 7 from position 12.
void AnalyserSimulator::ColumnBlock(SimBlock& b) const {
    QByteArray line = QByteArray::number(FBlockNumber % 1000000).rightJustified(6) + QByteArray(5, ' ');
    for (const CodeChannel& c : {cO2, cCO, cNO, cNO2, cSO2})
        line += Put(b, c.Channel, Quantity(c.Channel), c.Decimals, false).rightJustified(7);
    b.Lines.append(line);
}

// A header naming the column codes, then the data line.
void AnalyserSimulator::SemicolonBlock(SimBlock& b) const {
    QByteArray header = "*";
    QByteArray data;
    for (const SemicolonColumn& c : MiraNtColumns) {
        if (&c != MiraNtColumns) {
            header += ';';
            data += ';';
        }
        header += QByteArray::number(c.Code);
        data += c.Channel ? Put(b, c.Channel, Quantity(c.Channel), c.Decimals, true)
                          : Number(Quantity(0), 0, true);
    }
    b.Lines.append(header);
    b.Lines.append(data);
}

int AnalyserSimulator::Roll(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(FNoiseRng);
}

bool AnalyserSimulator::Chance(double p) {
    return std::bernoulli_distribution(p)(FNoiseRng);
}

QByteArray AnalyserSimulator::TailJunk(int minLength, int maxLength, bool highBytes) {
    QByteArray junk;
    const int n = Roll(minLength, maxLength);
    for (int i = 0; i < n; ++i)
        junk += char(highBytes ? Roll(0x80, 0xff) : Roll(0x20, 0x7e));
    return junk;
}

// High bytes and blanks only: no digit, sign or "$" that a code could be read from, no
// letter a keyword could be spelt with.
QByteArray AnalyserSimulator::JunkLine() {
    QByteArray line;
    const int n = Chance(0.2) ? Roll(300, 600) : Roll(3, 60);
    for (int i = 0; i < n; ++i)
        line += Chance(0.15) ? ' ' : char(Roll(0x80, 0xff));
    return line;
}

QByteArray AnalyserSimulator::WithControlBytes(const QByteArray& bytes) {
    QByteArray out = bytes;
    if (!Chance(ControlByteChance)) return out;
    for (int k = Roll(1, 3); k > 0; --k)
        out.insert(Roll(0, int(out.size())), ControlBytes[Roll(0, int(std::size(ControlBytes)) - 1)]);
    return out;
}

QByteArray AnalyserSimulator::Encode(const QList<QByteArray>& lines) {
    QList<QByteArray> sent = lines;
    if (FNoise) {
        // Junk goes where the parser never looks: after the value of a code line (before
        // its closing character), behind the words a keyword line is read from, past the
        // last column, or into fields beyond the header's columns.
        for (QByteArray& line : sent) {
            if (line.startsWith('*')) continue;
            const QByteArray lead = FType == 6 ? ";" : " ";
            const qsizetype at = IsCodeLineType(FType) ? line.size() - 1 : line.size();
            if (Chance(HighByteTailChance)) line.insert(at, lead + TailJunk(1, 6, true));
            if (Chance(OverlongChance)) line.insert(at, lead + TailJunk(300, 700, false));
        }
        if (ToleratesJunkLines(FType) && Chance(JunkLineChance))
            sent.insert(Roll(0, int(sent.size())), JunkLine());
    }
    QByteArray wire;
    for (const QByteArray& line : sent) {
        wire += FNoise ? WithControlBytes(line) : line;
        wire += '\r';
        if (FNoise && Chance(LineFeedChance)) wire += '\n';
    }
    return wire;
}

} // namespace analysersim
