// The two tables the build puts into the program folder.
#include "tests/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace dbftest;
using testutil::ReadAll;

namespace {

// The build writes the shipped tables here; the tests only ever use copies of them.
const QString kProgramDir = QStringLiteral(KOVIN_BIN_DIR "/");

// The measurement channels, each of which must be a number field in the template.
const char* const kChannelFields[] = {"O2", "CO2", "CO",     "NO",  "NO2", "SO2", "NOX",
                                      "TL", "TG",  "LAMBDA", "ETA", "P",   "QA",  "BezugO2"};

struct ShippedTables : ::testing::Test {
    QTemporaryDir dir;
    // A copy, as the main window makes one for every new table.
    QString copyOf(const QString& name) {
        const QString source = kProgramDir + name;
        EXPECT_TRUE(QFile::exists(source))
            << source.toStdString() << " is written by the build (target kovin_tables)";
        const QString target = dir.filePath(name);
        QFile::copy(source, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
};

TEST_F(ShippedTables, TheMeasurementTemplateIsAnEmptyTableOfLevelFour) {
    const QString file = copyOf("file.new");
    TDbfTable t;
    t.Open(file, true);
    EXPECT_EQ(t.RecordCount(), 0);
    // With no records Bof and Eof both hold.
    EXPECT_TRUE(t.Bof() && t.Eof());
    // The level test of the table window.
    int level = 1;
    if (t.FindField("QA")) level = 2;
    if (t.FindField("EinheitTox")) level = 3;
    if (t.FindField("BezugO2")) level = 4;
    EXPECT_EQ(level, 4);
    for (const char* name : {"NUMMER", "DAUER"})
        EXPECT_EQ(t.FieldByName(name).Type(), 'N') << name;
    for (const char* name : kChannelFields)
        EXPECT_EQ(t.FieldByName(name).Type(), 'N') << name;
    EXPECT_EQ(t.FieldByName("ZEIT").Type(), 'C');
    EXPECT_EQ(t.FieldByName("ZEIT").Size(), 19);
    EXPECT_EQ(t.FieldByName("EinheitTOX").Type(), 'C');
    EXPECT_GE(t.FieldByName("EinheitTOX").Size(), 5);
    // NUMMER, DAUER, the 14 channels, ZEIT and EinheitTOX: 18 fields, so there are no others.
    EXPECT_EQ(t.FieldCount(), 18);
    const QByteArray bytes = ReadAll(file);
    EXPECT_EQ(bytes[0], '\x03');
    // With no records, the header's 0x0D terminator is followed directly by the 0x1A end byte.
    EXPECT_EQ(bytes.right(2), QByteArray("\x0d\x1a"));
}

TEST_F(ShippedTables, TheMeasurementTemplateHoldsEveryValueAnAnalyserSends) {
    // The largest readings: a six-digit gas value in mg/m3 (factor up to 2.86)
    // recalculated to a reference O2 of 0 at an O2 just below 20 (factor 21), and its
    // negative; deep draughts; hot flue gas; interval averages with three decimals.
    const double gas = 999999 * 2.86 * 21;
    const std::pair<const char*, double> values[] = {
        {"NUMMER", 2147483647}, {"DAUER", -86400}, {"O2", 20.947},    {"CO2", -0.125},  {"CO", gas},
        {"NO", -gas},           {"NO2", 1234.567}, {"SO2", gas},      {"NOX", 0.001},   {"TL", -40.5},
        {"TG", 1999.999},       {"LAMBDA", 99.99}, {"ETA", -123.456}, {"P", -9999.999}, {"QA", 100},
        {"BezugO2", 21},
    };
    const QString file = copyOf("file.new");
    TDbfTable t;
    t.Open(file);
    t.Append();
    for (auto [name, v] : values)
        EXPECT_NO_THROW(t.FieldByName(name).SetAsFloat(v)) << name;
    t.FieldByName("ZEIT").SetAsString("05.11.2004 13:07:00");
    t.FieldByName("EinheitTOX").SetAsString("mg/m3");
    t.Post();
    t.Close();
    t.Open(file, true);
    for (auto [name, v] : values)
        EXPECT_NEAR(t.FieldByName(name).AsFloat(), v, 0.0005) << name;
    EXPECT_EQ(t.FieldByName("ZEIT").AsString(), "05.11.2004 13:07:00");
    EXPECT_EQ(t.FieldByName("EinheitTOX").AsString(), "mg/m3");
}

TEST_F(ShippedTables, TheProfileTableHoldsTheStandardProfile) {
    TDbfTable t;
    // Profile.ADT is opened with the same engine as a DBF file.
    t.Open(copyOf("Profile.ADT"), true);
    const std::pair<const char*, char> fields[] = {{"Profil", 'C'}, {"Messwert", 'N'}, {"Bezeichnung", 'C'},
                                                   {"Von", 'N'},    {"Bis", 'N'},      {"Einheit", 'C'},
                                                   {"Farbe", 'N'}};
    ASSERT_EQ(t.FieldCount(), 7);
    for (int i = 0; i < 7; ++i) {
        // Names longer than ten characters, such as "Bezeichnung", are found by their first ten.
        EXPECT_EQ(t.FindField(fields[i].first), t.Field(i)) << fields[i].first;
        EXPECT_EQ(t.Field(i)->Type(), fields[i].second) << fields[i].first;
    }
    EXPECT_EQ(t.FieldByName("Profil").Size(), 30);
    EXPECT_EQ(t.FieldByName("Bezeichnung").Size(), 20);
    EXPECT_EQ(t.FieldByName("Einheit").Size(), 20);
    EXPECT_EQ(t.FieldByName("Messwert").Decimals(), 0);
    EXPECT_EQ(t.FieldByName("Farbe").Decimals(), 0);
    // Six characters take -32768, eleven take -2147483648.
    EXPECT_GE(t.FieldByName("Messwert").Size(), 6); // every 16-bit value
    EXPECT_GE(t.FieldByName("Farbe").Size(), 11);   // every 32-bit value

    // With the PRIMARY index set, the range limits the visible records to those of the STANDARD
    // profile.
    t.SetIndexName("PRIMARY");
    t.SetRange("STANDARD", "STANDARD");
    struct Row {
        int Messwert;
        const char* Bezeichnung;
        double Von, Bis;
        QString Einheit;
    };
    const Row expected[] = {{1, "O2", 0, 25, "V%"},
                            {2, "CO2", 0, 25, "V%"},
                            {3, "CO", 0, 500, "ppm"},
                            {9, "TGAS", 0, 300, QStringLiteral("°C")}};
    ASSERT_EQ(t.RecordCount(), 4);
    QList<int> colours;
    for (const Row& r : expected) {
        SCOPED_TRACE(r.Bezeichnung);
        EXPECT_EQ(t.FieldByName("Messwert").AsInteger(), r.Messwert);
        EXPECT_EQ(t.FieldByName("Bezeichnung").AsString(), r.Bezeichnung);
        EXPECT_EQ(t.FieldByName("Von").AsFloat(), r.Von);
        EXPECT_EQ(t.FieldByName("Bis").AsFloat(), r.Bis);
        EXPECT_EQ(t.FieldByName("Einheit").AsString(), r.Einheit);
        const int colour = t.FieldByName("Farbe").AsInteger();
        // Each colour differs from the others and stays below 0xFFFFFF.
        EXPECT_TRUE(colour >= 0 && colour < 0xFFFFFF) << colour; // a colour, not white
        EXPECT_FALSE(colours.contains(colour));
        colours.append(colour);
        t.Next();
    }
    EXPECT_TRUE(t.Eof());
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 4); // nothing but the example
}

} // namespace
