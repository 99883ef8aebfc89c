/*
 * Checks LiveValueTexts, which turns a measurement set into one display string per channel. An
 * absent channel shows a dash. A present one is rounded to its channel's decimals with a comma and
 * followed by its unit, and CO and NOx switch from ppm to mg/m³ when the second argument is true.
 * The efficiency slot shows Eta when it is present, otherwise QA, and names which one in
 * EtaCaption.
 */
#include "acquisition/core/LiveValues.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Clear runs before the listed channels are set, so every channel not named here reads as absent
// rather than as a leftover value.
TMeasurementSet setOf(std::initializer_list<std::pair<int, double>> values) {
    TMeasurementSet m{};
    m.Clear();
    for (const auto& [channel, value] : values) {
        m.Values[channel] = value;
        m.Present[channel] = true;
    }
    return m;
}

TEST(LiveValues, ClearedSetShowsDashesAndKeepsTheCaption) {
    // No channel is present, so every text is the dash and no caption is chosen.
    const TLiveValueTexts t = LiveValueTexts(setOf({}), false);
    for (const QString& s : {t.Tg, t.TL, t.Eta, t.Lambda, t.O2, t.CO2, t.CO, t.NOx, t.P})
        EXPECT_EQ(s, "-");
    EXPECT_TRUE(t.EtaCaption.isEmpty());
}

TEST(LiveValues, FormatsEachChannelWithItsDecimalsAndUnit) {
    const TMeasurementSet m = setOf({{chTG, 123.6},
                                     {chTL, 21.04},
                                     {chLambda, 1.5},
                                     {chO2, 20.94},
                                     {chCO2, 3.26},
                                     {chCO, 125},
                                     {chNOx, 48.6},
                                     {chP, -0.25},
                                     {chNO, 7},
                                     {chSO2, 9}});
    // Traced: 123.6 rounds to "124" with no decimals, 21.04 to "21,0" with one, 3.26 to "3,3",
    // 48.6 to "49". Lambda keeps two decimals and has no unit.
    const TLiveValueTexts ppm = LiveValueTexts(m, false);
    EXPECT_EQ(ppm.Tg, QStringLiteral("124 °C"));
    EXPECT_EQ(ppm.TL, QStringLiteral("21,0 °C"));
    EXPECT_EQ(ppm.Lambda, "1,50");
    EXPECT_EQ(ppm.O2, "20,9 Vol%");
    EXPECT_EQ(ppm.CO2, "3,3 Vol%");
    EXPECT_EQ(ppm.CO, "125 ppm");
    EXPECT_EQ(ppm.NOx, "49 ppm");
    EXPECT_EQ(ppm.P, "-0,25 hPa");
    // Only the unit text changes with true; the number is shown as measured, so CO stays 125.
    const TLiveValueTexts mg = LiveValueTexts(m, true);
    EXPECT_EQ(mg.CO, QStringLiteral("125 mg/m³"));
    EXPECT_EQ(mg.NOx, QStringLiteral("49 mg/m³"));
}

TEST(LiveValues, EfficiencyBeforeFlueGasLoss) {
    struct Case {
        TMeasurementSet m;
        QString text, caption;
    } cases[] = {
        {setOf({{chEta, 92.36}, {chQA, 7.24}}), QStringLiteral("92,4 %"), QStringLiteral("Wirkungsgrad")},
        {setOf({{chQA, 7.24}}), QStringLiteral("7,2 %"), QStringLiteral("Abgasverlust")},
        {setOf({{chO2, 3}}), QStringLiteral("-"), QString()},
    };
    // Eta wins when both are present. QA alone is shown with its own caption. Neither gives the
    // dash and an empty caption, even when other channels such as O2 are present.
    for (const Case& c : cases) {
        const TLiveValueTexts t = LiveValueTexts(c.m, false);
        EXPECT_EQ(t.Eta, c.text);
        EXPECT_EQ(t.EtaCaption, c.caption);
    }
}

} // namespace
