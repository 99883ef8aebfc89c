// Numbers read the same on a German desktop as under "C": the locale is switched inside
// the process after the QApplication exists, as a desktop session has it.
#include "common/Helpers.h"
#include "tests/link/ParserTestFixture.h"

#include <vector>

namespace {

// Reads each input through `read` under "C" and under the German locale.
template <typename Read>
std::pair<std::vector<double>, std::vector<double>> UnderBothLocales(const std::vector<QString>& inputs,
                                                                     Read read) {
    // One result per input, in input order, so both vectors line up with the caller's cases.
    std::vector<double> c, german;
    {
        // The braces end the "C" scope before the German locale is set.
        testutil::ScopedLocale l("C");
        for (const QString& s : inputs)
            c.push_back(read(s));
    }
    testutil::ScopedLocale l(testutil::GermanLocale);
    // EXPECT rather than ASSERT, so the German reads still run and the caller's comparisons report
    // the mismatch.
    EXPECT_TRUE(l.Active()) << testutil::GermanLocale << " is not installed (scripts/setup.sh generates it)";
    for (const QString& s : inputs)
        german.push_back(read(s));
    return {c, german};
}

TEST(GermanDesktop, StrToFloatLooseReadsTheFraction) {
    // Per the table, either '.' or ',' separates the fraction, and an exponent is not read:
    // "1.5E3" gives 1.5 and "1e400" gives 1. A second separator ("1.2.3") or 400 nines give 0.
    const std::vector<std::pair<QString, double>> cases = {
        {"5.5", 5.5},     {"0.25", 0.25},
        {"-0.25", -0.25}, {"19,5", 19.5},
        {"1.5E3", 1.5},   {"  O2 6,5", 2},
        {".5", 0.5},      {"-,75", -0.75},
        {"1.2.3", 0},     {"abc", 0},
        {"12,", 12},      {"-", 0},
        {"1e400", 1},     {QString(400, u'9'), 0},
    };
    std::vector<QString> inputs;
    for (const auto& c : cases)
        inputs.push_back(c.first);
    // Both vectors must equal the table, so a locale-dependent reader fails on the German side.
    const auto [c, german] = UnderBothLocales(inputs, [](const QString& s) { return StrToFloatLoose(s); });
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_DOUBLE_EQ(c[i], cases[i].second) << cases[i].first.toStdString();
        EXPECT_DOUBLE_EQ(german[i], cases[i].second) << cases[i].first.toStdString();
    }
}

TEST_F(ParserTest, GermanDesktopKeepsTheFractionsOfAnalyserLines) {
    struct Case {
        int deviceType;
        std::vector<const char*> lines;
        int ch;
        double value;
    };
    const std::vector<Case> cases = {
        {8, {"051G    5.5 "}, chO2, 5.5},      {8, {"080G    0.25 "}, chP, 0.25},
        {8, {"080G   -0.25 "}, chP, -0.25},    {6, {"*3;0;", "5.5;21.5"}, chTL, 21.5},
        {6, {"*3;0;", "5.5;21.5"}, chO2, 5.5}, {1, {"O2 5.5 %", "NO 12"}, chO2, 5.5},
    };
    // The inputs are only case indexes as strings, because UnderBothLocales reads QStrings. The
    // lambda turns each one back into its Case.
    std::vector<QString> inputs;
    for (size_t i = 0; i < cases.size(); ++i)
        inputs.push_back(QString::number(i));
    const auto [c, german] = UnderBothLocales(inputs, [&](const QString& s) {
        const Case& k = cases[size_t(s.toInt())];
        // State is reset before every case and under each locale, so no value or header from an
        // earlier parse carries over.
        ResetState();
        DeviceType = DeviceTypeFromStored(k.deviceType);
        for (const char* line : k.lines)
            ParseDeviceLine(QString::fromUtf8(line));
        // -999 stands for an absent channel, so a case that loses its value fails the comparison
        // instead of reading a stale number.
        return MeasuredValues.Present[k.ch] ? MeasuredValues.Values[k.ch] : -999.0;
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_DOUBLE_EQ(c[i], cases[i].value) << cases[i].lines.back();
        EXPECT_DOUBLE_EQ(german[i], cases[i].value) << cases[i].lines.back();
    }
}

} // namespace
