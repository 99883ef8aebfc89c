/*
 * Checks two text helpers by input and output pairs: FormatLogTime writes
 * day.month.year_hour:minute:second:milliseconds with every field at least two digits wide, and
 * DeviceLabel builds "KR", the name's first two characters, a dash, then up to four more.
 */
#include <gtest/gtest.h>

#include "common/DeviceLabel.h"
#include "common/LogTime.h"
#include "tests/support/TestUtil.h"

TEST(LogTime, EveryNumberHasAtLeastTwoDigits) {
    EXPECT_EQ(FormatLogTime(QDateTime(QDate(2016, 11, 3), QTime(14, 5, 9, 7))), "03.11.2016_14:05:09:07");
    EXPECT_EQ(FormatLogTime(QDateTime(QDate(2024, 1, 31), QTime(0, 0, 0, 123))), "31.01.2024_00:00:00:123");
}

TEST(DeviceLabel, TakesTwoAndFourCharactersOfTheName) {
    const std::pair<QString, QString> cases[] = {{"VX2400AB", "KRVX-2400"},
                                                 {"VX24", "KRVX-24"},
                                                 {"V", "KRV-"},
                                                 {"", "KR-"},
                                                 {"M\u00fcller", "KRM\u00fc-ller"}};
    for (const auto& [name, label] : cases)
        EXPECT_EQ(DeviceLabel(name), label) << name.toStdString();
}
