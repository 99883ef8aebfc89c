// Device type 6: semicolon header and data lines, and NextField.
#include "tests/link/ParserTestFixture.h"

#include <QStringList>
#include <vector>

namespace {

// A field runs from pos to the next semicolon or the end of the line, untrimmed. Blanks survive,
// and two adjacent semicolons give an empty field.
TEST(ParserNextField, SplitsAtEverySemicolon) {
    struct Case {
        const char* line;
        int start;
        std::vector<const char*> fields; // then "" for good
    };
    const Case cases[] = {
        {"a;;b", 1, {"a", "", "b"}},      {"5,2;120;", 1, {"5,2", "120"}}, {";", 1, {"", ""}}, {"", 1, {}},
        {"*3;4;99", 2, {"3", "4", "99"}}, {" ; x ;", 1, {" ", " x "}},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        // Positions count from 1. A header starts at 2 to skip its asterisk, so "*3;4;99" gives 3,
        // 4 and 99.
        int pos = c.start;
        QString field;
        for (const char* expected : c.fields) {
            NextField(line, pos, field);
            EXPECT_EQ(field, QString::fromUtf8(expected)) << c.line;
        }
        // Once the line is used up, each further call yields an empty string. A trailing
        // semicolon, as in "5,2;120;", therefore reads like the end of the line.
        for (int i = 0; i < 3; ++i) {
            NextField(line, pos, field);
            EXPECT_EQ(field, QString()) << c.line;
        }
    }
}

class SemicolonParser : public ParserTest {
protected:
    void SetUp() override {
        ParserTest::SetUp();
        DeviceType = TDeviceType::HvlMiraNT;
    }
};

TEST_F(SemicolonParser, HeaderMapsColumns) {
    struct Case {
        const char* header;
        std::vector<int> columns; // the rest stay unused
    };
    const Case cases[] = {
        {"*3;4;99", {3, 4}},
        {"*0;1;2;3;4;5;6;7;10;11;12;13;14;16;28;33;3",
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16, 28, 33}},
        // blank, junk (reads as 0), negative, too large, with blanks around
        {"*  ;abc;-1;34; 7 ;$0A", {255, 0, 255, 255, 7, 10}},
        {"*", {}},
    };
    for (const Case& c : cases) {
        // Filling every slot with 1 shows that the header rewrites all columns. Slots past its
        // last code fall back to NtUnusedColumn, and a code above 33 or below 0 reads as 255.
        NtColumns.fill(1); // a previous header
        HeaderSeen = 0;
        TicksSinceData = 42;
        MeasuredValues.Values[chO2] = 3;
        // The snapshot and the unchanged tick count of 42 show that a header touches no value and
        // does not count as data.
        const TMeasurementSet before = MeasuredValues;
        ParseSemicolonLine(QString::fromUtf8(c.header));
        for (int col = 0; col < NtColumnCount; ++col) {
            const int expected = col < int(c.columns.size()) ? c.columns[col] : NtUnusedColumn;
            EXPECT_EQ(NtColumns[col], expected) << c.header << " column " << col;
        }
        EXPECT_EQ(HeaderSeen, 1);
        EXPECT_EQ(TicksSinceData, 42) << c.header;
        EXPECT_TRUE(SameSet(MeasuredValues, before)) << c.header;
    }
}

// A data line before any header resets the data age to 0 but stores nothing.
TEST_F(SemicolonParser, DataLinesWaitForAHeader) {
    TicksSinceData = 42;
    Feed({"5,2;120;7"});
    EXPECT_EQ(TicksSinceData, 0);
    EXPECT_TRUE(SameSet(MeasuredValues, TMeasurementSet{}));

    Feed({"*3;4;99", "5,2;120;7"});
    ExpectChannel(MeasuredValues, chO2, true, 5.2);
    ExpectChannel(MeasuredValues, chCO, true, 120);
    for (int ch = 1; ch <= ChannelCount; ++ch)
        if (ch != chO2 && ch != chCO) ExpectChannel(MeasuredValues, ch, false, 0);

    // The input window's clearing forgets the header but keeps the columns.
    MeasuredValues.Clear();
    // With HeaderSeen at 0, "6,0;130" stores nothing even though NtColumns still holds the
    // mapping. Only a new header lets data through.
    HeaderSeen = 0;
    Feed({"6,0;130"});
    EXPECT_FALSE(MeasuredValues.Present[chO2]);
    Feed({"*3;4", "6,0;130"});
    ExpectChannel(MeasuredValues, chO2, true, 6.0);
}

TEST_F(SemicolonParser, MiraNtStream) {
    // A blank column and code 8 (a quantity the set does not hold) in between.
    Feed({"*0;1;2;3;;4;5;6;7;8;10;11;12;13;14;22",
          "21,4;145,3;-0,05;5,2;999;12;45;0;2;888;11,8;6,1;92,4;1,33;47;7"});
    // Fields map by position. 999 meets the blank header entry and 888 meets code 8, so neither
    // lands, and decimal commas read as points.
    const std::pair<int, double> expected[] = {
        {chTL, 21.4}, {chTG, 145.3}, {chP, -0.05}, {chO2, 5.2},   {chCO, 12},       {chNO, 45},  {chSO2, 0},
        {chNO2, 2},   {chCO2, 11.8}, {chQA, 6.1},  {chEta, 92.4}, {chLambda, 1.33}, {chNOx, 47},
    };
    for (const auto& [ch, value] : expected)
        ExpectChannel(MeasuredValues, ch, true, value);
    ExpectChannel(MeasuredValues, chO2Ref, false, 0);

    // Empty or blank fields and missing columns make their channels absent, values kept.
    Feed({"21,4;;  ;5,0"});
    // In "21,4;;  ;5,0" the empty and blank fields make TG and P absent, as is every column past
    // the fourth. Each keeps its last value, such as NOx 47.
    ExpectChannel(MeasuredValues, chTL, true, 21.4);
    ExpectChannel(MeasuredValues, chTG, false, 145.3);
    ExpectChannel(MeasuredValues, chP, false, -0.05);
    ExpectChannel(MeasuredValues, chO2, true, 5.0);
    for (int ch : {chCO, chNO, chSO2, chNO2, chCO2, chQA, chEta, chLambda, chNOx})
        EXPECT_FALSE(MeasuredValues.Present[ch]) << ch;
    EXPECT_EQ(MeasuredValues.Values[chNOx], 47);
    // A field that is no number is still a reading of 0.
    Feed({"x;abc"});
    // "x" and "abc" hold no number, yet they count as present readings of 0.
    ExpectChannel(MeasuredValues, chTL, true, 0);
    ExpectChannel(MeasuredValues, chTG, true, 0);
}

// With mg on, a CO reading of 100 becomes 125. With a reference of 3 and O2 at 11.0, it becomes
// 125 × (21 − 3) / (21 − 11) = 225. When O2 is 20.5, missing or placed after CO, CO is absent and
// keeps 125.
TEST_F(SemicolonParser, ConversionUsesO2OfTheSameLine) {
    struct Case {
        bool reference;
        const char* header;
        const char* data;
        bool coPresent;
        double co;
    };
    const Case cases[] = {
        {false, "*3;4", "11,0;100", true, 125}, {true, "*3;4", "11,0;100", true, 225},
        {true, "*3;4", "20,5;100", false, 125}, {true, "*4", "100", false, 125}, // no O2 at all
        {true, "*4;3", "100;11,0", false, 125}, // O2 comes after CO in the line
    };
    for (const Case& c : cases) {
        ResetState();
        DeviceType = TDeviceType::HvlMiraNT;
        UseSettings(true, c.reference);
        Feed({c.header, c.data});
        ExpectChannel(MeasuredValues, chCO, c.coPresent, c.co, c.data);
    }
}

} // namespace
