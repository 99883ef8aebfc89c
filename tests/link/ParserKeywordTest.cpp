// Device type 1: keyword lines staged in PendingValues and published by the gas lines.
#include "tests/link/ParserTestFixture.h"

namespace {

// Device type 1 (HVL 3300) for every test of this fixture.
class KeywordParser : public ParserTest {
protected:
    void SetUp() override {
        ParserTest::SetUp();
        DeviceType = TDeviceType::Hvl3300;
    }
};

// One keyword line and its expected effect on PendingValues.
struct KeywordCase {
    const char* line;
    int ch; // 0: the line changes no channel
    bool present;
    double ppmValue; // with ShowMg off
    // The mg values apply these factors: CO ×1.25 (12 → 15), SO2 ×2.86, NO2 and NOx ×2.05, NO
    // ×1.34. O2, CO2, temperatures, efficiency and lambda stay unchanged.
    double mgValue;  // with ShowMg on
    // Only the SO2, NO2, NOX and NO lines publish. CO, O2 and CO2 lines are staged only.
    bool publishes;
};

// Lines as the HVL 3300/3800 prints them.
const KeywordCase keywordCases[] = {
    {"CO          12 ppm", chCO, true, 12, 15, false},
    {"SO2          3 ppm", chSO2, true, 3, 8.58, true},
    {"NO2          2 ppm", chNO2, true, 2, 4.1, true},
    {"NOX         47 ppm", chNOx, true, 47, 96.35, true},
    {"NO          10 ppm", chNO, true, 10, 13.4, true},
    {"O2         5,2 %", chO2, true, 5.2, 5.2, false},
    {"CO2       11,8 %", chCO2, true, 11.8, 11.8, false},
    {"  co   12", chCO, true, 12, 15, false},
    {"ETA     :   92,4 %", chEta, true, 92.4, 92.4, false},
    {"Eff.    :   91.0 %", chEta, true, 91, 91, false},
    {"Lambda  :   1,33", chLambda, true, 1.33, 1.33, false},
    {"Excess  :   1,40", chLambda, true, 1.4, 1.4, false},
    {"Lambda  :   EEEE", chLambda, false, 0, 0, false},
    {"T-Gas   :  145,3 C", chTG, true, 145.3, 145.3, false},
    {"T-Flue  :  150,0 C", chTG, true, 150, 150, false},
    {"T-Gas 145,3 C", chTG, true, 0, 0, false}, // third word "C" is no number
    {"T-Luft  :   21,4 C", chTL, true, 21.4, 21.4, false},
    {"T-Amb   :   19,0 C", chTL, true, 19, 19, false},
    {"T-Prim  :   18,5 C", chTL, true, 18.5, 18.5, false},
    {"O2-Ref  :    3,0 %", chO2Ref, true, 3, 3, false},
    {"O2-Bezug:    5,0 %", chO2Ref, true, 5, 5, false},
    {"O2-Ref 4,5 : 3,0", chO2Ref, true, 4.5, 4.5, false},
    {"O2-Zero :   11,0", chO2Ref, true, 11, 11, false},
    // Words are cut to 20 characters before they are read.
    {"CO 1234567890123456789099", chCO, true, 12345678901234567890.0, 12345678901234567890.0 * 1.25, false},
    {"COX         12 ppm", 0, false, 0, 0, false},
    {"ETA2    :   92,4 %", 0, false, 0, 0, false},
    {"O2- 5", 0, false, 0, 0, false},
    {"Datum 12.03.24", 0, false, 0, 0, false},
    {"", 0, false, 0, 0, false},
};

// Every case is run in ppm and again in mg.
TEST_F(KeywordParser, EachKeywordStagesItsChannelAndOnlyGasLinesPublish) {
    for (const bool mg : {false, true}) {
        for (const KeywordCase& c : keywordCases) {
            ResetState();
            // The reference must not touch device type 1, whatever O2 is published.
            UseSettings(mg, true, 3.0, false);
            // Every pending channel starts at 99 and present, so any change beyond c.ch shows up.
            for (int ch = 1; ch <= ChannelCount; ++ch) {
                PendingValues.Values[ch] = 99;
                PendingValues.Present[ch] = true;
            }
            MeasuredValues.Values[chO2] = 11;
            MeasuredValues.Present[chO2] = true;
            const TMeasurementSet before = MeasuredValues;
            TicksSinceData = 77;

            ParseKeywordLine(QString::fromUtf8(c.line));

            const std::string context = std::string(c.line) + (mg ? " (mg)" : " (ppm)");
            for (int ch = 1; ch <= ChannelCount; ++ch) {
                if (ch == c.ch)
                    ExpectChannel(PendingValues, ch, c.present, mg ? c.mgValue : c.ppmValue, context.c_str());
                else
                    ExpectChannel(PendingValues, ch, true, 99, context.c_str());
            }
            // Publishing copies the whole pending set, stale 99s included, and resets the age.
            if (c.publishes) {
                EXPECT_TRUE(SameSet(MeasuredValues, PendingValues)) << context;
                EXPECT_EQ(TicksSinceData, 0) << context;
            } else {
                // Lines that do not publish must leave MeasuredValues and the age of 77 untouched.
                EXPECT_TRUE(SameSet(MeasuredValues, before)) << context;
                EXPECT_EQ(TicksSinceData, 77) << context;
            }
        }
    }
}

TEST_F(KeywordParser, ValuesReachTheSetOnlyWithTheNextGasLine) {
    TicksSinceData = 40;
    // A CO line only stages its value, so nothing is measured yet and the age stays at 40.
    Feed({"CO          12 ppm"});
    EXPECT_TRUE(SameSet(MeasuredValues, TMeasurementSet{}));
    EXPECT_EQ(TicksSinceData, 40);

    // The SO2 line publishes the staged CO along with SO2.
    Feed({"SO2          3 ppm"});
    ExpectChannel(MeasuredValues, chCO, true, 12);
    ExpectChannel(MeasuredValues, chSO2, true, 3);
    EXPECT_EQ(TicksSinceData, 0);

    // A whole block: the lines after the last gas line wait in PendingValues.
    Feed({"O2         5,2 %", "CO2       11,8 %", "NO          45 ppm", "NO2          2 ppm",
          "T-Gas   :  145,3 C", "T-Luft  :   21,4 C", "ETA     :   92,4 %", "Lambda  :   1,33"});
    ExpectChannel(MeasuredValues, chO2, true, 5.2);
    ExpectChannel(MeasuredValues, chCO2, true, 11.8);
    ExpectChannel(MeasuredValues, chNO, true, 45);
    ExpectChannel(MeasuredValues, chNO2, true, 2);
    for (int ch : {chTG, chTL, chEta, chLambda})
        ExpectChannel(MeasuredValues, ch, false, 0);
    ExpectChannel(PendingValues, chTG, true, 145.3);

    // The next gas line publishes everything that was waiting.
    Feed({"NOX         47 ppm"});
    ExpectChannel(MeasuredValues, chTG, true, 145.3);
    ExpectChannel(MeasuredValues, chTL, true, 21.4);
    ExpectChannel(MeasuredValues, chEta, true, 92.4);
    ExpectChannel(MeasuredValues, chLambda, true, 1.33);
    ExpectChannel(MeasuredValues, chNOx, true, 47);
    // Publishing leaves SampleCount at 0.
    EXPECT_EQ(MeasuredValues.SampleCount, 0);
}

} // namespace
