// The analyser simulator: its lines, read through the program's own parsers, give the
// values it meant, with and without noise; and the real program, on a socat pty pair,
// writes exactly those bytes, hears the close command and ends cleanly.
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputPump.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "platform/Codec.h"
#include "tests/support/TestUtil.h"
#include "tools/analyser-sim/AnalyserSimulator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using analysersim::AnalyserSimulator;
using analysersim::SimBlock;

// Joined at compile time with KOVIN_BIN_DIR, so the tests run the simulator that was built beside
// them.
const QString SimProgram = QStringLiteral(KOVIN_BIN_DIR "/analyser-sim");

// The state the input window has after its creation, with the default settings (ppm,
// no reference), for one device type.
void ResetInput(int deviceType) {
    // Input state, device type and settings are globals shared by every test in this binary. The
    // tests reset them before use and put type 1 back at their end.
    ResetInputState();
    DeviceType = DeviceTypeFromStored(deviceType);
    ResetSettingsToInitial();
}

// The input pump, recording the longest line it handed over.
class LinePump {
public:
    // Longest counts the QString characters of each line the pump hands over, not bytes on the
    // wire.
    LinePump() {
        FPump.LineSeen = [this](const QString& line) { Longest = std::max(Longest, line.size()); };
    }
    int Feed(const QByteArray& bytes) { return FPump.Feed(bytes); }
    qsizetype Longest = 0;

private:
    TInputPump FPump;
};

// The Mira sends no NOx: the program forms it at each NO2 line from the NO of this
// block and the NO2 of the one before.
struct NoxOfMira {
    bool Present = false;
    double Value = 0.0;
    double PreviousNo2 = 0.0;
    bool HavePrevious = false;
    // Value uses this block's NO and the NO2 kept from the block before; only after that is this
    // block's NO2 kept. Block 1 gives no NOx, and block 2 with NO 60 after an NO2 of 3 gives 63.
    void Next(const SimBlock& b) {
        Present = HavePrevious;
        Value = HavePrevious ? b.Values[chNO] + PreviousNo2 : 0.0;
        PreviousNo2 = b.Values[chNO2];
        HavePrevious = true;
    }
};

void ExpectBlockRead(const SimBlock& b, const NoxOfMira* mira, const std::string& context) {
    for (int ch = 1; ch <= ChannelCount; ++ch) {
        // Channels run from 1 to ChannelCount. For type 2, NOx is checked against the derived
        // value whether or not the block carried it. Any other channel must be present and within
        // 1e-9 when carried, and absent when not.
        if (mira && ch == chNOx) {
            EXPECT_EQ(MeasuredValues.Present[ch], mira->Present) << context << " NOx";
            EXPECT_NEAR(MeasuredValues.Values[ch], mira->Value, 1e-9) << context << " NOx";
        } else if (b.Carried[ch]) {
            EXPECT_TRUE(MeasuredValues.Present[ch]) << context << " channel " << ch;
            EXPECT_NEAR(MeasuredValues.Values[ch], b.Values[ch], 1e-9) << context << " channel " << ch;
        } else {
            EXPECT_FALSE(MeasuredValues.Present[ch]) << context << " channel " << ch << " not carried";
        }
    }
}

// Feeds blocks' wire bytes (taken from `received` when given, else from the blocks) and
// checks the measurement set after each block.
void ExpectBlocksParse(int type, const std::vector<SimBlock>& blocks, const QByteArray* received,
                       const std::string& context) {
    ResetInput(type);
    LinePump pump;
    NoxOfMira mira;
    qsizetype offset = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const SimBlock& b = blocks[k];
        // Received bytes are cut block by block at the generated wire lengths, so they must arrive
        // in the same order with nothing extra in between.
        const QByteArray wire = received ? received->mid(offset, b.Wire.size()) : b.Wire;
        offset += b.Wire.size();
        mira.Next(b);
        // A nonzero mark that feeding a block must reset to 0. The pump must also report one line
        // for each CR in the block.
        TicksSinceData = 77;
        EXPECT_EQ(pump.Feed(wire), b.Wire.count('\r')) << context;
        EXPECT_EQ(TicksSinceData, 0) << context << " block " << k;
        ExpectBlockRead(b, type == 2 ? &mira : nullptr, context + " block " + std::to_string(k));
    }
}

// The tests rely on the same type, seed and noise flag giving the same blocks, here and in the
// simulator program alike.
std::vector<SimBlock> Blocks(int type, uint32_t seed, bool noise, int count) {
    AnalyserSimulator sim(type, seed, noise);
    std::vector<SimBlock> blocks;
    for (int k = 0; k < count; ++k)
        blocks.push_back(sim.NextBlock());
    return blocks;
}

TEST(AnalyserSim, EveryDeviceTypeIsReadAsMeant) {
    for (int type = 1; type <= 9; ++type) {
        const std::string context = "type " + std::to_string(type);
        // Clean wires are just the lines, each ended by CR: lines A and B give A CR B CR.
        const std::vector<SimBlock> clean = Blocks(type, 40 + type, false, 60);
        ExpectBlocksParse(type, clean, nullptr, context + " clean");
        for (const SimBlock& b : clean)
            EXPECT_EQ(b.Wire, b.Lines.join('\r') + '\r') << context;

        // The noise changes the link, not the values, and every kind of it shows up.
        const std::vector<SimBlock> noisy = Blocks(type, 40 + type, true, 60);
        // The noisy blocks come from the same seed, so their lines and values must equal the clean
        // ones while only the wire differs.
        ExpectBlocksParse(type, noisy, nullptr, context + " noisy");
        int lineFeeds = 0, tabs = 0, otherControls = 0, highBytes = 0, junkLines = 0;
        QByteArray all;
        for (size_t k = 0; k < noisy.size(); ++k) {
            EXPECT_EQ(noisy[k].Lines, clean[k].Lines) << context;
            EXPECT_EQ(noisy[k].Values, clean[k].Values) << context;
            const QByteArray& w = noisy[k].Wire;
            all += w;
            lineFeeds += int(w.count("\r\n"));
            tabs += int(w.count('\t'));
            otherControls += int(std::count_if(w.begin(), w.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u < 32 && u != '\r' && u != '\n' && u != '\t';
            }));
            highBytes += int(std::count_if(w.begin(), w.end(), [](char c) { return (c & 0x80) != 0; }));
            // Any CR beyond the block's lines is a junk line: a wire with 5 CRs carrying 4 lines
            // adds 1.
            junkLines += int(w.count('\r')) - int(noisy[k].Lines.size());
        }
        EXPECT_GT(lineFeeds, 0) << context;
        EXPECT_GT(tabs, 0) << context;
        EXPECT_GT(otherControls, 0) << context;
        EXPECT_GT(highBytes, 0) << context;
        // All 60 noisy wires go to a fresh pump as one piece, and at least one line handed over
        // must exceed 300 characters.
        LinePump lengths;
        ResetInput(type);
        lengths.Feed(all);
        EXPECT_GT(lengths.Longest, 300) << context << ": an overlong line";
        // Junk lines must show up for types whose parser tolerates them, and never for the others.
        if (AnalyserSimulator::ToleratesJunkLines(type))
            EXPECT_GT(junkLines, 0) << context;
        else
            EXPECT_EQ(junkLines, 0) << context;
    }
    ResetInput(1);
}

TEST(AnalyserSim, ValuesDriftSlowlyAroundAnOilBurner) {
    // The MiraNT carries the most channels, efficiency and loss among them.
    const std::vector<SimBlock> blocks = Blocks(6, 7, false, 600);
    struct Range {
        int Channel;
        double Nominal;
        double MeanTolerance;
        double MaxStep;
    };
    // Each row holds the channel, its nominal mean, how far the mean over 600 blocks may stray,
    // and the largest change allowed between two consecutive blocks.
    const Range ranges[] = {{chO2, 8.0, 1.0, 0.5},      {chCO2, 9.5, 0.8, 0.4},  {chCO, 40.0, 8.0, 10.0},
                            {chNO, 60.0, 4.0, 5.0},     {chNO2, 3.0, 1.0, 2.0},  {chSO2, 5.0, 1.5, 2.0},
                            {chTL, 20.0, 0.5, 0.3},     {chTG, 150.0, 5.0, 4.0}, {chP, -0.10, 0.02, 0.04},
                            {chLambda, 1.62, 0.1, 0.06}};
    for (const Range& r : ranges) {
        double sum = 0, lo = 1e9, hi = -1e9, maxStep = 0;
        for (size_t k = 0; k < blocks.size(); ++k) {
            const double v = blocks[k].Values[r.Channel];
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (k > 0) maxStep = std::max(maxStep, std::fabs(v - blocks[k - 1].Values[r.Channel]));
        }
        EXPECT_NEAR(sum / double(blocks.size()), r.Nominal, r.MeanTolerance) << "channel " << r.Channel;
        EXPECT_LE(maxStep, r.MaxStep) << "channel " << r.Channel;
        EXPECT_GT(hi, lo) << "channel " << r.Channel << " never moves";
    }
    for (const SimBlock& b : blocks) {
        const double o2 = b.Values[chO2];
        // CO2 and lambda follow from O2. With O2 at 8, CO2 is 15.4 * 13 / 21 ≈ 9.53 and lambda is
        // 21 / 13 ≈ 1.62, matching the nominals above.
        EXPECT_NEAR(b.Values[chCO2], 15.4 * (21.0 - o2) / 21.0, 0.02);
        EXPECT_NEAR(b.Values[chLambda], 21.0 / (21.0 - o2), 0.01);
        EXPECT_NEAR(b.Values[chEta] + b.Values[chQA], 100.0, 0.1);
        // NOx may stray from NO + NO2 by up to 1, while efficiency and loss must sum to 100 within
        // 0.1.
        EXPECT_NEAR(b.Values[chNOx], b.Values[chNO] + b.Values[chNO2], 1.0);
        EXPECT_GT(b.Values[chQA], 3.0);
        EXPECT_LT(b.Values[chQA], 15.0);
    }
}

testutil::ProcessRun RunSim(const QStringList& args) {
    return testutil::RunProcess(SimProgram, args, 5000);
}

TEST(AnalyserSim, WithoutDeviceTheLinesGoToStandardOutputUntilTheCount) {
    // Without --device, the simulator is expected to print each line decoded from Windows-1252 and
    // ended by LF instead of CR, and to exit 0 after --count blocks.
    const testutil::ProcessRun r = RunSim({"--type", "1", "--count", "3", "--seed", "5", "--interval", "1"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    QString expected;
    for (const SimBlock& b : Blocks(1, 5, false, 3))
        for (const QByteArray& line : b.Lines)
            expected += FromWin1252(line) + u'\n';
    EXPECT_EQ(QString::fromUtf8(r.Out), expected);
    // Makes sure the output holds a non-ASCII character, so a wrong decoding would show.
    EXPECT_TRUE(expected.contains(u'°'));
}

TEST(AnalyserSim, RefusesBadArguments) {
    QTemporaryDir dir;
    const QString plainFile = dir.filePath("plain");
    testutil::WriteAll(plainFile, "x");
    struct Case {
        QStringList Args;
        int ExitCode;
    };
    // Argument errors must end with 2, and a device that is missing or a plain file with 1. Every
    // case must print nothing on standard output and name the program on standard error.
    const Case cases[] = {
        {{}, 2},
        {{"--type", "0"}, 2},
        {{"--type", "10"}, 2},
        {{"--type", "x"}, 2},
        {{"--type", "3", "--baud", "1234"}, 2},
        {{"--type", "3", "--interval", "0"}, 2},
        {{"--type", "3", "--count", "-1"}, 2},
        {{"--type", "3", "--device", dir.filePath("missing")}, 1},
        {{"--type", "3", "--device", plainFile}, 1},
    };
    for (const Case& c : cases) {
        const testutil::ProcessRun r = RunSim(c.Args);
        const std::string context = c.Args.join(' ').toStdString();
        EXPECT_EQ(r.ExitCode, c.ExitCode) << context;
        EXPECT_TRUE(r.Out.isEmpty()) << context;
        EXPECT_TRUE(r.Err.startsWith("analyser-sim: ")) << context << ": " << r.Err.toStdString();
    }
}

// The program's end of the pair, raw as the input window opens it.
int OpenNearEnd(const QString& path) {
    // Raw mode keeps the terminal from translating or echoing bytes, so the CR and CR LF noise
    // arrives exactly as written. O_NOCTTY keeps the pty from becoming the controlling terminal.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Waits up to waitMs for data, then drains until read returns 0 or less, which on this
// non-blocking fd means nothing is left. With waitMs 0 it only takes what is already waiting.
QByteArray ReadSome(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    QByteArray got;
    if (::poll(&p, 1, waitMs) <= 0) return got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        got.append(buf, n);
    return got;
}

TEST(AnalyserSim, ProgramOnAPtyPairWritesNoisyParsableLinesAndHearsTheCloseCommand) {
    constexpr int BlockCount = 8;
    for (int type = 1; type <= 9; ++type) {
        const std::string context = "type " + std::to_string(type);
        const uint32_t seed = 100 + type;
        testutil::PtyPair pair;
        ASSERT_TRUE(pair.Start()) << "socat";
        const int fd = OpenNearEnd(pair.Near());
        ASSERT_GE(fd, 0) << context;

        QProcess sim;
        // The seed matches the Blocks call below, so the bytes on the link can be compared with
        // the generator's byte for byte.
        sim.start(SimProgram, {"--device", pair.Far(), "--type", QString::number(type), "--interval", "5",
                               "--noise", "--seed", QString::number(seed)});
        ASSERT_TRUE(sim.waitForStarted(5000)) << context;

        const std::vector<SimBlock> blocks = Blocks(type, seed, true, BlockCount);
        QByteArray expected;
        for (const SimBlock& b : blocks)
            expected += b.Wire;
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        while (received.size() < expected.size() && clock.elapsed() < 5000)
            received += ReadSome(fd, 20);
        // The simulator keeps writing, so more bytes than expected may have come; only the first
        // expected.size() bytes are compared and parsed.
        ASSERT_GE(received.size(), expected.size()) << context;
        received.truncate(expected.size());
        EXPECT_TRUE(received == expected) << context << ": the bytes on the link differ from the generator's";
        ExpectBlocksParse(type, blocks, &received, context + " over the pty");

        // The close command, after the blank the program sends when it opens the port.
        ASSERT_EQ(::write(fd, " W904\r", 6), 6);
        QByteArray out;
        clock.restart();
        // The simulator's standard output is read in 10 ms steps until it reports the command, for
        // at most 5 s.
        while (!out.contains("received: W904\n") && clock.elapsed() < 5000) {
            ReadSome(fd, 0); // keep the link flowing
            sim.waitForReadyRead(10);
            out += sim.readAllStandardOutput();
        }
        EXPECT_TRUE(out.contains("received: W904\n")) << context << ": " << out.toStdString();

        ::kill(pid_t(sim.processId()), type % 2 ? SIGINT : SIGTERM);
        // Odd types end by SIGINT and even ones by SIGTERM. Both must give a normal exit with code
        // 0, not a death by signal.
        EXPECT_TRUE(sim.waitForFinished(5000)) << context;
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit) << context;
        EXPECT_EQ(sim.exitCode(), 0) << context << ": " << sim.readAllStandardError().toStdString();
        ::close(fd);
    }
    ResetInput(1);
}

} // namespace
