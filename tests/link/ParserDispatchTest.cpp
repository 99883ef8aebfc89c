// The choice of parser by device type, and lines that are garbage.
#include "tests/link/ParserTestFixture.h"

#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace {

// Uses ParserTest's state handling unchanged.
class ParserDispatch : public ParserTest {};

// For each stored device type, checks which channel one line writes and whether the data age is
// reset.
TEST_F(ParserDispatch, EachDeviceTypeReachesItsParser) {
    struct Case {
        int type;
        const char* line;
        int ch; // 0: no channel changes
        bool present;
        double value;
        // Whether TicksSinceData goes from 50 to 0.
        bool resetsAge;
    };
    // "092G 1,35 " is lambda for the code-line analysers only.
    const Case cases[] = {
        {1, "NO 10", chNO, true, 10, true},
        {1, "092G  1,35 ", 0, false, 0, false},
        {2, "092G  1,35 ", chLambda, true, 1.35, true},
        {3, "092G  1,35 ", chLambda, true, 1.35, true},
        {7, "092G  1,35 ", chLambda, true, 1.35, true},
        {8, "092G  1,35 ", chLambda, true, 1.35, true},
        {9, "092G  1,35 ", chLambda, true, 1.35, true},
        {4, "092G  1,35 ", 0, false, 0, true},
        {4, "051G  20.9 ", chO2, true, 20.9, true},
        {5, "092G  1,35 ", chO2, true, 0, true},
        {6, "092G  1,35 ", 0, false, 0, true},
        {0, "092G  1,35 ", 0, false, 0, false},
        {10, "092G  1,35 ", 0, false, 0, false},
        {-1, "NO 10", 0, false, 0, false},
    };
    // Types 0, 10 and -1 change nothing and keep the age. Type 4 ignores a lambda code but still
    // resets the age. Type 5 writes O2 as 0.
    for (const Case& c : cases) {
        ResetState();
        DeviceType = DeviceTypeFromStored(c.type);
        TicksSinceData = 50;
        ParseDeviceLine(QString::fromUtf8(c.line));
        const std::string context = std::to_string(c.type) + " " + c.line;
        EXPECT_EQ(TicksSinceData, c.resetsAge ? 0 : 50) << context;
        if (c.ch != 0)
            ExpectChannel(MeasuredValues, c.ch, c.present, c.value, context.c_str());
        else
            EXPECT_TRUE(SameSet(MeasuredValues, TMeasurementSet{})) << context;
    }
}

// Which channels a parser may write directly (device type 1 only publishes its staged
// set; device type 6 writes the channels of the current header's columns).
std::set<int> WritableChannels(int type, bool bluetooth) {
    // The code-line channels. Types 2, 3, 7, 8 and 9 return the same set through the recursive
    // call.
    if (bluetooth) return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
    switch (type) {
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
        return WritableChannels(type, true);
    case 4:
        return {1, 2, 3, 4, 5, 7, 8, 9, 12, 13};
    case 5:
        return {1, 3, 4, 5, 7};
    // Type 6 may write only the channels mapped from the current NtColumns. Codes outside
    // 0..NtCodeCount-1 and map entries outside 1..ChannelCount are skipped, so the result depends
    // on the last header parsed.
    case 6: {
        std::set<int> mapped;
        for (int code : NtColumns)
            if (code >= 0 && code < NtCodeCount && NtChannelMap[code] >= 1 &&
                NtChannelMap[code] <= ChannelCount)
                mapped.insert(NtChannelMap[code]);
        return mapped;
    }
    default:
        return {};
    }
}

// Fixed edge cases (empty, very long, delimiter-only, control bytes, overlong numbers), then 3000
// random lines.
std::vector<QByteArray> GarbageLines() {
    std::vector<QByteArray> lines = {
        QByteArray(),
        QByteArray(" "),
        QByteArray(300, ' '),
        QByteArray(300, ';'),
        QByteArray("*;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;"),
        QByteArray(40, '*'),
        QByteArray(";;;;;;;;;;;;;;;;;;;;"),
        QByteArray(" : : : : "),
        QByteArray("\r\n\t\x01\x1f"),
        QByteArray(200000, '7'), // a number far too long for a double
        QByteArray(200000, 'G'),
        QByteArray("051G") + QByteArray(100000, '-'),
        QByteArray("*3;4;") + QByteArray(100000, ';'),
        QByteArray("O2-R") + QByteArray(50000, ' ') + QByteArray("1,0"),
    };
    // All 128 bytes from 0x80 to 0xFF, also embedded in a code line and a keyword line below.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    lines.push_back(high);
    lines.push_back(QByteArray("053G ") + high + QByteArray(" "));
    lines.push_back(QByteArray("LAM ") + high + QByteArray(" EEEE"));
    lines.push_back(QByteArray("\xc4\xd6\xdc\xdf \xe4\xf6\xfc 12 13")); // umlauts grow when upper-cased
    // Random lines made of pieces of every format and random bytes.
    const char* const pieces[] = {"051G", "061G", "057G",  "080G",   "513G",   "092X", "NO",   "SO2", "NOX",
                                  "CO",   "O2",   "T-GAS", "LAMBDA", "O2-REF", ":",    "EEEE", ";",   "*",
                                  "3;4;", "12,5", "-0.25", "1.2.3",  " ",      "   ",  "\t"};
    // A fixed seed makes the random lines the same on every run, so a failure can be reproduced.
    std::mt19937 random(20240312);
    std::uniform_int_distribution<int> byte(0, 255), count(0, 16), kind(0, 3);
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    for (int i = 0; i < 3000; ++i) {
        QByteArray line;
        // Each line has 0 to 16 parts. About one part in four is a random byte; the rest are
        // format pieces.
        for (int n = count(random); n > 0; --n) {
            if (kind(random) == 0)
                line.append(char(byte(random)));
            else
                line.append(pieces[piece(random)]);
        }
        lines.push_back(line);
    }
    return lines;
}

// Every device type, and the Bluetooth LE path under several types, on a long stream
// of garbage with some header lines mixed in: nothing throws, and only the parser's own
// channels, data age and state move.
TEST_F(ParserDispatch, GarbageChangesOnlyWhatTheParserOwns) {
    const std::vector<QByteArray> lines = GarbageLines();
    struct Path {
        int type;
        bool bluetooth;
    };
    // Stored types 0 to 10 through ParseDeviceLine, plus four types through the Bluetooth LE
    // ParseCodeLine path. Each path runs once with mg off and once with mg on.
    std::vector<Path> paths;
    for (int type = 0; type <= 10; ++type)
        paths.push_back({type, false});
    for (int type : {1, 2, 6, 9})
        paths.push_back({type, true});
    for (const Path& path : paths) {
        for (const bool mg : {false, true}) {
            ResetState();
            DeviceType = DeviceTypeFromStored(path.type);
            // The reference is switched together with mg, so both the unconverted and the
            // converted and referenced paths see the garbage.
            UseSettings(mg, mg, 3.0, true);
            const std::string context =
                "type " + std::to_string(path.type) + (path.bluetooth ? " bluetooth" : "");
            int acceptedLines = 0;
            for (const QByteArray& bytes : lines) {
                const QString line = LineFromBytes(bytes);
                const TMeasurementSet measuredBefore = MeasuredValues;
                const TMeasurementSet pendingBefore = PendingValues;
                const auto columnsBefore = NtColumns;
                // Recomputed for each line, because a type 6 header can change NtColumns and with
                // them the writable channels.
                const std::set<int> writable = WritableChannels(path.type, path.bluetooth);
                TicksSinceData = 33;
                if (path.bluetooth) {
                    ASSERT_NO_THROW(ParseCodeLine(line)) << context;
                } else {
                    ASSERT_NO_THROW(ParseDeviceLine(line)) << context;
                }

                // Type 1 changes MeasuredValues only by publishing its staged set, so it is
                // checked as a whole set rather than channel by channel.
                const bool keyword = path.type == 1 && !path.bluetooth;
                for (int ch = 1; ch <= ChannelCount; ++ch) {
                    if (!keyword && !writable.count(ch)) {
                        EXPECT_TRUE(SameChannel(measuredBefore, MeasuredValues, ch))
                            << context << " channel " << ch;
                    }
                }
                if (keyword) {
                    // For type 1 a reset age marks a publish: Measured must then equal Pending,
                    // otherwise it must be unchanged.
                    const bool published = TicksSinceData == 0;
                    EXPECT_TRUE(published ? SameSet(MeasuredValues, PendingValues)
                                          : SameSet(MeasuredValues, measuredBefore))
                        << context;
                } else {
                    EXPECT_TRUE(SameSet(PendingValues, pendingBefore)) << context;
                }
                // Only type 6 on the device path may change the header columns.
                if (path.type != 6 || path.bluetooth) {
                    EXPECT_EQ(NtColumns, columnsBefore) << context;
                }
                // Whatever a header did, every column stays a valid code or NtUnusedColumn.
                for (int code : NtColumns)
                    EXPECT_TRUE((code >= 0 && code < NtCodeCount) || code == NtUnusedColumn);

                // A writable set equal to the Bluetooth one picks out types 2, 3, 7, 8 and 9. Like
                // type 5, these reset the age on every line.
                const bool codeLine = path.bluetooth || writable == WritableChannels(0, true);
                if (codeLine || path.type == 5) {
                    EXPECT_EQ(TicksSinceData, 0) << context;
                }
                // Types outside 1..9 have no parser and must never touch the age.
                if (path.type < 1 || path.type > 9) {
                    EXPECT_EQ(TicksSinceData, 33) << context;
                }
                // An untouched age means the line was not taken as data, so no measured value may
                // differ.
                if (TicksSinceData == 33) {
                    EXPECT_TRUE(SameSet(MeasuredValues, measuredBefore)) << context;
                }
                // Counts lines that changed the measured set, or that published under type 1.
                if (!SameSet(MeasuredValues, measuredBefore) || (keyword && TicksSinceData == 0))
                    ++acceptedLines;
            }
            // The stream must reach the parser's paths, or the checks above prove nothing.
            if (path.bluetooth || (path.type >= 1 && path.type <= 9)) {
                // More than 20 accepted lines per parsing path.
                EXPECT_GT(acceptedLines, 20) << context;
            }
        }
    }
}

// Lines a parser treats as no data must leave both the age (33) and the empty set alone.
TEST_F(ParserDispatch, GarbageNeverTouchesTheAgeWhereTheLineIsNoData) {
    struct Case {
        int type;
        QByteArray bytes;
    };
    // A keyword line without a gas word, a Quadra line under 6 characters, a header.
    const Case cases[] = {
        {1, QByteArray(200000, '7')},
        {1, QByteArray("\xe4\xf6\xfc")},
        {1, QByteArray(300, ' ')},
        {4, QByteArray("\xff\xfe\xfd\xfc\xfb")},
        {4, QByteArray()},
        {6, QByteArray("*") + QByteArray(5000, ';')},
        {6, QByteArray("*\x80\x81\x82")},
    };
    for (const Case& c : cases) {
        ResetState();
        DeviceType = DeviceTypeFromStored(c.type);
        TicksSinceData = 33;
        ParseDeviceLine(LineFromBytes(c.bytes));
        EXPECT_EQ(TicksSinceData, 33) << c.type;
        EXPECT_TRUE(SameSet(MeasuredValues, TMeasurementSet{})) << c.type;
    }
}

TEST_F(ParserDispatch, LinesOfOnlyDelimitersAfterAHeader) {
    DeviceType = TDeviceType::HvlMiraNT;
    // The header "*3;4" maps its two columns to O2 and CO. The data line then sets 5.2 and 12.
    Feed({"*3;4", "5,2;12"});
    // A line of bare delimiters makes both channels absent but keeps their values, and it still
    // counts as data.
    Feed({";;;;;;;;"});
    ExpectChannel(MeasuredValues, chO2, false, 5.2);
    ExpectChannel(MeasuredValues, chCO, false, 12);
    EXPECT_EQ(TicksSinceData, 0);
}

} // namespace
