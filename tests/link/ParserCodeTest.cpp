// Code lines (device types 2, 3, 7, 8, 9 and every Bluetooth LE line) and the unit
// conversion they apply.
#include "tests/link/ParserTestFixture.h"

namespace {

class CodeParser : public ParserTest {
protected:
    void SetUp() override {
        ParserTest::SetUp();
        DeviceType = TDeviceType::Hvl80;
    }
    // Code lines as they come from any input path, whatever the device type.
    static void Parse(std::initializer_list<const char*> lines) {
        for (const char* line : lines)
            ParseCodeLine(QString::fromUtf8(line));
    }
    static void SetO2(bool present, double value) {
        MeasuredValues.Present[chO2] = present;
        MeasuredValues.Values[chO2] = value;
    }
};

struct CodeCase {
    const char* line;
    int ch; // 0: no channel changes
    bool present;
    double value;
};

TEST_F(CodeParser, FieldsOfTheLine) {
    const CodeCase cases[] = {
        {"051G 20.9 ", chO2, true, 20.9},
        {"051G 20.9", chO2, true, 20}, // the last character is never part of the value
        {"052G  9,85*", chCO2, true, 9.85},
        {"053G   125 ", chCO, true, 125},
        {"057G    40 ", chNO, true, 40},
        {"061G     5 ", chNO2, true, 5},
        {"513G    47 ", chNOx, true, 47},
        {"065G     0 ", chSO2, true, 0},
        {"040G  21.4 ", chTL, true, 21.4},
        {"041G 145.3 ", chTG, true, 145.3},
        {"092G  1.33 ", chLambda, true, 1.33},
        {"080G -0.05 ", chP, true, -0.05},
        {"090G   6.1 ", chQA, true, 6.1},
        {"051G", chO2, true, 0},     // no value field: read as 0, still present
        {"051G--- ", chO2, true, 0}, // an unreadable value too
        {"053F   125 ", chCO, false, 0},
        {"053g   125 ", chCO, false, 0}, // only an upper-case G is good
        {"053", chCO, false, 0},         // the missing status reads as a blank
        {"53G 125 ", chCO, false, 0},    // "53G" is code 53, the status is the blank
        {"0519 20.9 ", chO2, false, 0},  // the code has three digits, the fourth is the status
        {"099G    12 ", 0, false, 0},
        {"000G    12 ", 0, false, 0},
        {"ABCG    12 ", 0, false, 0},
        {"-51G    12 ", 0, false, 0},
        {"", 0, false, 0},
    };
    for (const CodeCase& c : cases) {
        ResetState();
        DeviceType = TDeviceType::Hvl80;
        for (int ch = 1; ch <= ChannelCount; ++ch) {
            MeasuredValues.Values[ch] = 99;
            MeasuredValues.Present[ch] = true;
        }
        TicksSinceData = 55;
        ParseCodeLine(QString::fromUtf8(c.line));
        EXPECT_EQ(TicksSinceData, 0) << c.line; // every line counts as data
        for (int ch = 1; ch <= ChannelCount; ++ch) {
            if (ch == c.ch)
                ExpectChannel(MeasuredValues, ch, c.present, c.value, c.line);
            else
                ExpectChannel(MeasuredValues, ch, true, 99, c.line);
        }
    }
}

struct ConversionCase {
    bool mg, reference, bonus;
    bool o2Present;
    double o2;
    const char* line;
    int ch;
    bool present;
    double value;
};

TEST_F(CodeParser, MgAndReferenceConversion) {
    const ConversionCase cases[] = {
        {false, false, false, true, 11.0, "053G   100 ", chCO, true, 100},
        // The reference needs the mg display.
        {false, true, false, true, 11.0, "053G   100 ", chCO, true, 100},
        {true, false, false, true, 11.0, "053G   100 ", chCO, true, 125},
        // (21 - 3) / (21 - 11) = 1.8
        {true, true, false, true, 11.0, "053G   100 ", chCO, true, 225},
        {true, true, false, true, 11.0, "057G   100 ", chNO, true, 100 * 1.34 * 1.8},
        {true, true, false, true, 11.0, "061G   100 ", chNO2, true, 100 * 2.05 * 1.8},
        {true, true, false, true, 11.0, "513G   100 ", chNOx, true, 100 * 2.05 * 1.8},
        {true, true, false, true, 11.0, "065G   100 ", chSO2, true, 100 * 2.86 * 1.8},
        {true, true, false, true, 11.0, "041G   150 ", chTG, true, 150},
        {true, true, false, true, 11.0, "051G  11.0 ", chO2, true, 11},
        // Fresh air or no O2: converted to mg/m3, but not referenced and absent.
        {true, true, false, true, 20.5, "053G   100 ", chCO, false, 125},
        {true, true, false, true, 20.0, "053G   100 ", chCO, false, 125},
        {true, true, false, false, 11.0, "053G   100 ", chCO, false, 125},
        // 18 / 20 = 0.9 is raised to 1 unless the bonus is allowed.
        {true, true, false, true, 1.0, "053G   100 ", chCO, true, 125},
        {true, true, true, true, 1.0, "053G   100 ", chCO, true, 112.5},
        {true, true, true, true, 11.0, "053G   100 ", chCO, true, 225},
    };
    for (const ConversionCase& c : cases) {
        ResetState();
        DeviceType = TDeviceType::HvlVX5x00;
        UseSettings(c.mg, c.reference, 3.0, c.bonus);
        SetO2(c.o2Present, c.o2);
        ParseCodeLine(QString::fromUtf8(c.line));
        ExpectChannel(MeasuredValues, c.ch, c.present, c.value, c.line);
    }
}

TEST_F(CodeParser, ReferenceUsesTheLastO2Line) {
    UseSettings(true, true);
    ParseCodeLine(QStringLiteral("053G   100 "));
    ExpectChannel(MeasuredValues, chCO, false, 125);
    ParseCodeLine(QStringLiteral("051G  11.0 "));
    ParseCodeLine(QStringLiteral("053G   100 "));
    ExpectChannel(MeasuredValues, chCO, true, 225);
    ParseCodeLine(QStringLiteral("051F  11.0 ")); // O2 fault: nothing to reference to
    ParseCodeLine(QStringLiteral("053G   100 "));
    ExpectChannel(MeasuredValues, chCO, false, 125);
}

TEST_F(CodeParser, PressureIsNegatedForTheVx2400Only) {
    struct Case {
        TDeviceType type;
        bool mg;
        double expected;
    };
    using enum TDeviceType;
    // Bluetooth LE lines reach this parser under any configured type.
    const Case cases[] = {{VX2400, false, -0.25}, {VX2400, true, -0.25},   {HvlVX5x00, false, 0.25},
                          {HvlMira, false, 0.25}, {Hvl80, false, 0.25},    {HvlKQ310, false, 0.25},
                          {Hvl3300, false, 0.25}, {HvlQuadra, false, 0.25}};
    for (const Case& c : cases) {
        ResetState();
        DeviceType = c.type;
        UseSettings(c.mg, true);
        ParseCodeLine(QStringLiteral("080G  0.25 "));
        ExpectChannel(MeasuredValues, chP, true, c.expected,
                      DeviceTypeNames().value(DeviceTypeIndex(c.type)).toStdString().c_str());
        // Other channels keep their sign.
        ParseCodeLine(QStringLiteral("040G  -2.0 "));
        ExpectChannel(MeasuredValues, chTL, true, -2.0);
    }
}

TEST_F(CodeParser, NoxSumOfTheMiraUsesThePreviousNo2) {
    struct Step {
        const char* line;
        bool noxPresent;
        double nox;
        bool no2Present;
        double no2;
    };
    const Step steps[] = {
        {"061G     5 ", false, 0, true, 5}, // first cycle after a clear: no NO yet
        {"057G    40 ", false, 0, true, 5},
        {"061G     6 ", true, 45, true, 6}, // NO + the NO2 of the previous line
        {"057F    40 ", true, 45, true, 6},
        {"061G     6 ", false, 0, true, 6}, // NO fault: no sum, the old one goes
        {"057G    30 ", false, 0, true, 6},
        {"061X     7 ", true, 36, false, 0}, // NO2 fault: summed first, then cleared
        {"061G     7 ", false, 0, true, 7},
    };
    DeviceType = TDeviceType::HvlMira;
    for (const Step& step : steps) {
        ParseCodeLine(QString::fromUtf8(step.line));
        ExpectChannel(MeasuredValues, chNOx, step.noxPresent, step.nox, step.line);
        ExpectChannel(MeasuredValues, chNO2, step.no2Present, step.no2, step.line);
    }

    // Other code-line analysers never form the sum.
    ResetState();
    DeviceType = TDeviceType::Hvl80;
    Parse({"057G    40 ", "061G     5 ", "061G     6 "});
    ExpectChannel(MeasuredValues, chNOx, false, 0);
}

TEST_F(CodeParser, NoxSumInMgCountsAsNo2) {
    DeviceType = TDeviceType::HvlMira;
    UseSettings(true, false);
    Parse({"057G    40 ", "061G     5 ", "061G     5 "});
    ExpectChannel(MeasuredValues, chNO, true, 40 * 1.34);
    ExpectChannel(MeasuredValues, chNO2, true, 5 * 2.05);
    ExpectChannel(MeasuredValues, chNOx, true, 45 * 2.05);

    // Referenced: the factor NO and NO2 carry is kept, not applied twice.
    ResetState();
    DeviceType = TDeviceType::HvlMira;
    UseSettings(true, true);
    Parse({"051G  11.0 ", "057G    40 ", "061G     5 ", "061G     5 "});
    ExpectChannel(MeasuredValues, chNOx, true, 45 * 2.05 * 1.8);

    // O2 gone to fresh air or faulty: NO and NO2 are still present from before, NOx is not.
    for (const char* o2 : {"051G  20.5 ", "051F  11.0 "}) {
        Parse({"051G  11.0 ", "061G     5 ", "061G     5 "});
        ASSERT_TRUE(MeasuredValues.Present[chNOx]);
        ParseCodeLine(QString::fromUtf8(o2));
        ParseCodeLine(QStringLiteral("061G     5 "));
        EXPECT_FALSE(MeasuredValues.Present[chNOx]) << o2;
        EXPECT_NEAR(MeasuredValues.Values[chNOx], 45 * 2.05 * 1.8, 1e-9) << o2;
    }
}

} // namespace
