// Device type 4 (Quadra code lines) and device type 5 (fixed columns).
#include "tests/link/ParserTestFixture.h"

namespace {

class QuadraParser : public ParserTest {
protected:
    void SetUp() override {
        ParserTest::SetUp();
        DeviceType = TDeviceType::HvlQuadra;
        // Conversion and negation settings that the Quadra must ignore.
        UseSettings(true, true);
    }
};

struct QuadraCase {
    const char* line;
    int ch; // 0: no channel changes
    bool present;
    double value;
    bool resetsAge;
};

TEST_F(QuadraParser, Lines) {
    const QuadraCase cases[] = {
        {"051G 20.9 ", chO2, true, 20.9, true},
        {"053G   100 ", chCO, true, 100, true}, // no mg, no reference
        {"080G  0.25 ", chP, true, 0.25, true},
        {"090G   6.1 ", chQA, true, 6.1, true},
        {"065X    12 ", chSO2, false, 0, true},
        {"051G 5", chO2, true, 0, true},    // six characters: the value field is the blank
        {"513G    47 ", 0, false, 0, true}, // no NOx and no lambda on the Quadra
        {"092G  1.33 ", 0, false, 0, true},
        {"ABCG  1.33 ", 0, false, 0, true},
        {"051G5", 0, false, 0, false}, // shorter than 6: not even the data age
        {"", 0, false, 0, false},
    };
    for (const QuadraCase& c : cases) {
        for (int ch = 1; ch <= ChannelCount; ++ch) {
            MeasuredValues.Values[ch] = 99;
            MeasuredValues.Present[ch] = true;
        }
        TicksSinceData = 55;
        ParseDeviceLine(QString::fromUtf8(c.line));
        EXPECT_EQ(TicksSinceData, c.resetsAge ? 0 : 55) << c.line;
        for (int ch = 1; ch <= ChannelCount; ++ch) {
            if (ch == c.ch)
                ExpectChannel(MeasuredValues, ch, c.present, c.value, c.line);
            else
                ExpectChannel(MeasuredValues, ch, true, 99, c.line);
        }
    }
}

class ColumnParser : public ParserTest {
protected:
    void SetUp() override {
        ParserTest::SetUp();
        DeviceType = TDeviceType::Hvl6300;
    }
    // Time in the first eleven characters, then the 7-character columns.
    static QString Line6300() {
        return QStringLiteral("12:30:45   ") + QStringLiteral("    5.2") + QStringLiteral("     12") +
               QStringLiteral("     45") + QStringLiteral("    2,1") + QStringLiteral("     15") +
               QStringLiteral("  145.3");
    }
};

TEST_F(ColumnParser, ReadsTheFiveColumns) {
    for (const bool mg : {false, true}) {
        ResetState();
        DeviceType = TDeviceType::Hvl6300;
        UseSettings(mg, true); // the reference never applies here
        MeasuredValues.Values[chTG] = 150;
        MeasuredValues.Present[chTG] = true;
        TicksSinceData = 30;
        ParseDeviceLine(Line6300());
        EXPECT_EQ(TicksSinceData, 0);
        ExpectChannel(MeasuredValues, chO2, true, 5.2);
        ExpectChannel(MeasuredValues, chCO, true, mg ? 12 * 1.25 : 12);
        ExpectChannel(MeasuredValues, chNO, true, mg ? 45 * 1.34 : 45);
        ExpectChannel(MeasuredValues, chNO2, true, mg ? 2.1 * 2.05 : 2.1);
        ExpectChannel(MeasuredValues, chSO2, true, mg ? 15 * 2.86 : 15);
        ExpectChannel(MeasuredValues, chTG, true, 150); // not a column of this analyser
        ExpectChannel(MeasuredValues, chNOx, false, 0);
    }
}

TEST_F(ColumnParser, ShortAndPackedLines) {
    struct Case {
        QString line;
        double o2, co, no, no2, so2;
    };
    const Case cases[] = {
        // Columns past the end of the line read as 0 and are still present.
        {QString(), 0, 0, 0, 0, 0},
        {QStringLiteral("12:30:45   "), 0, 0, 0, 0, 0},
        {QStringLiteral("12:30:45       5.2"), 5.2, 0, 0, 0, 0},
        {QStringLiteral("12:30:45       5.2   1"), 5.2, 1, 0, 0, 0},
        // Zero-filled columns touch each other.
        {QStringLiteral("12:30:45   005.200000001200000450002.100000015"), 5.2, 12, 45, 2.1, 15},
    };
    for (const Case& c : cases) {
        ResetState();
        DeviceType = TDeviceType::Hvl6300;
        TicksSinceData = 30;
        ParseDeviceLine(c.line);
        EXPECT_EQ(TicksSinceData, 0);
        const std::pair<int, double> expected[] = {
            {chO2, c.o2}, {chCO, c.co}, {chNO, c.no}, {chNO2, c.no2}, {chSO2, c.so2}};
        for (const auto& [ch, value] : expected)
            ExpectChannel(MeasuredValues, ch, true, value);
    }
}

} // namespace
