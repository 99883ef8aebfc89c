/*
 * Tests the profile helpers in three groups: the fixed list of measurement names with their
 * default scales and units by index, the conversion between the table's colour integers and
 * QColor, and the work on a profile table kept in index order. Each fixture test gets its own copy
 * of the test data in a temporary directory, so deleting rows never touches the shared file. Order
 * matters in the table tests: the index order is set first, and deleting only works after
 * RestrictToProfile has set a range.
 */
#include "acquisition/reports/ProfileTable.h"
#include "acquisition/core/Settings.h"
#include "acquisition/reports/ProfileMeasurements.h"
#include "platform/dbf/DbfTable.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each case gives an index, the name expected there, whether a default scale exists with its
// bounds, and the unit for both values of ProfileUnit's flag; index 0 ("-") has neither scale nor
// unit, and Lambda has a scale but empty units.
TEST(ProfileMeasurements, ListScalesAndUnitsByIndex) {
    struct Case {
        int index;
        const char* name;
        bool scaled;
        double von, bis;
        QString ppm, mg;
    } cases[] = {
        {0, "-", false, 0, 0, QString(), QString()},
        {1, "O2", true, 0, 25, "V%", "V%"},
        {3, "CO", true, 0, 500, "ppm", "mg"},
        {5, "NO2", true, 0, 200, "ppm", "mg"},
        {8, "TLUFT", true, 0, 50, QStringLiteral("°C"), QStringLiteral("°C")},
        {9, "TGAS", true, 0, 300, QStringLiteral("°C"), QStringLiteral("°C")},
        {10, "Lambda", true, 0, 10, QString(), QString()},
        {12, "P", true, -10, 10, "hPa", "hPa"},
        {13, "Qa", true, 0, 100, "%", "%"},
    };
    const QStringList names = ProfileMeasurementNames();
    ASSERT_EQ(names.size(), ProfileMeasurementCount);
    for (const Case& c : cases) {
        EXPECT_EQ(names[c.index], QLatin1String(c.name));
        const auto scale = DefaultProfileScale(c.index);
        // ASSERT stops the case as soon as presence differs, so the bounds below are compared only
        // when both sides agree that a scale exists.
        ASSERT_EQ(scale.has_value(), c.scaled) << c.index;
        if (scale) {
            EXPECT_EQ(scale->Von, c.von);
            EXPECT_EQ(scale->Bis, c.bis);
        }
        EXPECT_EQ(ProfileUnit(c.index, false), c.ppm) << c.index;
        EXPECT_EQ(ProfileUnit(c.index, true), c.mg) << c.index;
    }
    // A row may carry any number: outside the list there is neither unit nor scale.
    for (int outside : {-1, 14, 20, 32767}) {
        EXPECT_FALSE(DefaultProfileScale(outside).has_value());
        EXPECT_TRUE(ProfileUnit(outside, false).isEmpty());
        EXPECT_TRUE(ProfileUnit(outside, true).isEmpty());
    }
}

// The integer keeps red in its lowest byte and blue in its third: 0x804020 gives red 0x20, green
// 0x40, blue 0x80, and ProfileColorValue turns that colour back into the same integer.
TEST(ProfileMeasurements, WindowsColourValues) {
    EXPECT_EQ(ProfileColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ProfileColor(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(ProfileColor(0x804020), QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(ProfileColorValue(QColor(0x20, 0x40, 0x80)), 0x804020);
}

struct ProfileFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    TDbfTable table;
    void SetUp() override {
        path = dir.filePath("Profile.ADT");
        ASSERT_TRUE(QFile::copy(KOVIN_TEST_DATA_DIR "/profiles/profiles.adt", path));
        // The owner gets write permission on the copy, since the delete test below changes the
        // table through this path.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        table.Open(path);
        // The listing, the restriction and the ascending Messwert check all rely on rows coming in
        // ProfileOrder.
        table.SetIndexFieldNames(QLatin1String(ProfileOrder));
    }
};

TEST_F(ProfileFixture, NamesInIndexOrderEachOnceWithoutTheEmptyOne) {
    EXPECT_EQ(BuildProfileNameList(table), (QStringList{"ABGAS", "KESSEL", "ZUG"}));
    RestrictToProfile(table, "ABGAS");
    ASSERT_EQ(table.RecordCount(), 11); // the deleted twelfth stays away
    int previous = 0;
    // Within one profile the rows come out with strictly rising Messwert values.
    for (table.First(); !table.Eof(); table.Next()) {
        EXPECT_GT(table.FieldByName("Messwert").AsInteger(), previous);
        previous = table.FieldByName("Messwert").AsInteger();
    }
    // The list is built without the range and leaves none behind.
    EXPECT_EQ(BuildProfileNameList(table).size(), 3);
    EXPECT_FALSE(table.RangeActive());
}

TEST_F(ProfileFixture, DeletingAProfileTakesOnlyItsRowsAndNeedsARange) {
    const int all = table.RecordCount();
    // Without a range the call deletes nothing and returns 0, so the whole table stays.
    EXPECT_EQ(DeleteProfileRows(table), 0); // no range: the whole table must not go
    EXPECT_EQ(table.RecordCount(), all);
    RestrictToProfile(table, "KESSEL");
    EXPECT_EQ(DeleteProfileRows(table), 3);
    // The table is closed and opened again by a second object, so the count and the name list show
    // what was written to the file rather than what the first object still holds.
    table.Close();
    TDbfTable reader;
    reader.Open(path, true);
    reader.SetIndexFieldNames(QLatin1String(ProfileOrder));
    EXPECT_EQ(reader.RecordCount(), all - 3);
    EXPECT_EQ(BuildProfileNameList(reader), (QStringList{"ABGAS", "ZUG"}));
}

} // namespace
