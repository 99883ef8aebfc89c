// The import of MiraNT data files into a measurement table, on source tables written by
// tests/data/import/make_fixtures.py (not by the table engine).
#include "acquisition/core/MiraImport.h"
#include "platform/dbf/DbfTable.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

// KOVIN_TEST_DATA_DIR is a string literal, so it is joined with "/import/" at compile time and the
// fixture name is appended.
QString Fixture(const char* name) {
    return QStringLiteral(KOVIN_TEST_DATA_DIR "/import/") + QLatin1String(name);
}

// Each test gets a new, empty measurement table in its own temporary folder. The table is created
// with the measurement layout and opened for writing before Import.Run fills it.
class MiraImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Path = Dir.filePath("ZIEL.DBF");
        TDbfTable::Create(Path, tablelayouts::MeasurementFields());
        Target.Open(Path);
    }
    // Reads one field of the record with the 1-based number recNo. The field is found by name and
    // read without moving the table's cursor.
    QString Text(int recNo, const char* field) const {
        return Target.FieldText(recNo, Target.FieldByName(QLatin1String(field)).Index());
    }

    // Dir is declared first, so it exists when SetUp builds Path from it. Members are destroyed in
    // reverse order, which closes Target before the folder is removed.
    QTemporaryDir Dir;
    QString Path;
    TDbfTable Target;
    TMiraImport Import;
};

TEST_F(MiraImportTest, RowsAreNumberedTimedAndCarriedOver) {
    // Run reports the number of rows written and an error text, which is empty on success.
    const TImportResult r = Import.Run(Target, Fixture("mira_rows.dbf"));
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Rows, 5);
    ASSERT_EQ(Target.RecordCount(), 5);
    struct Row {
        const char* Nummer;
        const char* Zeit;
        const char* Dauer;
    };
    // DAUER is the number of seconds since the previous row's time, and 0 for the first row.
    // Traced: 13:07:15 to midnight is 10 h 52 min 45 s, or 39165 s. Row 5 lies 10 s before that
    // midnight, which gives -10.
    const Row rows[] = {
        {"1", "05.11.2004 13:07:00", "0"},
        {"2", "05.11.2004 13:07:00", "0"}, // the same time spelt with "/"
        {"3", "05.11.2004 13:07:15", "15"},
        {"4", "06.11.2004", "39165"},        // midnight: the date alone
        {"5", "05.11.2004 23:59:50", "-10"}, // dated before its predecessor
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Text(i + 1, "NUMMER"), rows[i].Nummer);
        EXPECT_EQ(Text(i + 1, "ZEIT"), rows[i].Zeit);
        EXPECT_EQ(Text(i + 1, "DAUER"), rows[i].Dauer);
        // Never carried over, never filled.
        for (const char* f : {"NOX", "LAMBDA", "ETA", "QA", "EINHEITTOX", "BEZUGO2"})
            EXPECT_EQ(Text(i + 1, f), "") << f;
    }
    // Every carried field by its source, TL from TR.
    const std::pair<const char*, const char*> first[] = {
        {"O2", "5.250"},  {"CO2", "9.630"}, {"CO", "17.000"},  {"NO", "41.000"}, {"NO2", "3.000"},
        {"SO2", "4.000"}, {"TL", "22.400"}, {"TG", "130.100"}, {"P", "-0.150"}};
    // Carried numbers are written with three decimals, whatever their source spelling.
    for (const auto& [field, value] : first)
        EXPECT_EQ(Text(1, field), value) << field;
    // An empty O2 arrives as 0, not empty.
    EXPECT_EQ(Text(5, "O2"), "0.000");
    // After the import no record is left in insert or edit state.
    EXPECT_EQ(Target.State(), TDbfState::Browse);
}

TEST_F(MiraImportTest, DurationsIgnoreDaylightSavingChanges) {
    // Under a zone with summer time a clock-based difference would be 1 h or 3 h here.
    const QByteArray oldTz = qgetenv("TZ");
    // tzset makes the C library read the new TZ value. The old value is restored straight after
    // Run, before any ASSERT can leave the test, so later tests keep the original zone.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const TImportResult r = Import.Run(Target, Fixture("mira_dst.dbf"));
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    ASSERT_EQ(r.Error, "");
    ASSERT_EQ(Target.RecordCount(), 4);
    // Both pairs are two hours apart on the wall clock. In real elapsed time the spring pair is
    // one hour apart and the autumn pair three hours.
    EXPECT_EQ(Text(2, "DAUER"), "7200"); // 28.03.2004 01:30 -> 03:30
    EXPECT_EQ(Text(4, "DAUER"), "7200"); // 31.10.2004 01:30 -> 03:30
    EXPECT_EQ(Text(4, "ZEIT"), "31.10.2004 03:30:00");
}

TEST_F(MiraImportTest, BadDateStopsTheImportAfterThePostedRows) {
    // The third source row carries an impossible date. The two rows before it are written and
    // counted, and the error quotes the offending text.
    const TImportResult r = Import.Run(Target, Fixture("mira_bad_date.dbf"));
    EXPECT_EQ(r.Rows, 2);
    EXPECT_TRUE(r.Error.contains("2004-02-30 10:01:00")) << r.Error.toStdString();
    // The third record was appended but never posted: it is gone, and no later move of
    // the table can post it.
    EXPECT_EQ(Target.State(), TDbfState::Browse);
    // Moving the cursor would post any append still pending, so this proves none is left open.
    Target.Last();
    Target.First();
    EXPECT_EQ(Target.RecordCount(), 2);
    // A separate read-only handle sees only what reached the file.
    TDbfTable reread;
    reread.Open(Path, true);
    ASSERT_EQ(reread.RecordCount(), 2);
    reread.Last();
    EXPECT_EQ(reread.FieldByName("ZEIT").AsString(), "28.02.2004 10:00:30");
    EXPECT_EQ(reread.FieldByName("DAUER").AsString(), "30");
}

TEST_F(MiraImportTest, SourceThatIsNoMiraTableImportsNothing) {
    const struct {
        QString Source;
        const char* Named; // what the error must name
    } cases[] = {
        {Fixture("mira_no_co2max.dbf"), "'CO2MAX'"},
        {Fixture("mira_text_tg.dbf"), "'TG'"},
        {Fixture("mira_real_fuelid.dbf"), "'FUELID'"},
        {QStringLiteral(KOVIN_TEST_DATA_DIR "/dbf/not_a_dbf.dbf"), "not_a_dbf.dbf"},
        {Dir.filePath("fehlt.dbf"), "fehlt.dbf"},
    };
    // Each source is refused before any row is written: a missing field, fields of the wrong type,
    // a file that is not dBase and a file that does not exist. The error names the field or the
    // file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source.toStdString());
        const TImportResult r = Import.Run(Target, c.Source);
        EXPECT_EQ(r.Rows, 0);
        EXPECT_TRUE(r.Error.contains(QLatin1String(c.Named))) << r.Error.toStdString();
        EXPECT_EQ(Target.RecordCount(), 0);
        EXPECT_EQ(Target.State(), TDbfState::Browse);
    }
}

// The digits are read at fixed positions, so any character may separate them. FDuration is the
// number of seconds since the previous successful conversion. Traced: 00:00:01 after 13:07:15 is
// -47234 s. Midnight prints the date alone. 29.02.2004 23:59:59 lies 306 days and 1 s before
// 01.01.2005.
TEST(ConvertImportTime, FixedPositionsWithAnySeparator) {
    TMiraImport import;
    const struct {
        const char* Text;
        const char* Zeit;
        qint64 Duration;
    } cases[] = {
        {"2004-11-05 13:07:00", "05.11.2004 13:07:00", 0},
        {"2004.11.05_13.07.15", "05.11.2004 13:07:15", 15},
        {"2004x11x05x00x00x01", "05.11.2004 00:00:01", -47234},
        {"2004-11-05 00:00:00", "05.11.2004", -1},
        {"2005-01-01 00:00:00", "01.01.2005", 57 * 86400},
        {"2004-02-29 23:59:59", "29.02.2004 23:59:59", -307 * 86400 + 86399}, // a leap day, 307 days back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(import.ConvertImportTime(QLatin1String(c.Text)), QLatin1String(c.Zeit));
        EXPECT_EQ(import.FDuration, c.Duration);
    }
}

// Only a negative hour throws std::range_error; every other bad part, a short text and the empty
// text throw std::invalid_argument.
TEST(ConvertImportTime, PartsOutsideTheirRangesAreErrors) {
    const struct {
        const char* Text;
        bool Range; // a range error rather than an invalid date or time
    } cases[] = {
        {"2004-13-05 10:00:00", false},
        {"2004-02-30 10:00:00", false},
        {"0000-01-01 10:00:00", false},
        {"2004-11-05 24:00:00", false},
        {"2004-11-05 10:60:00", false},
        {"2004-11-05 10:00:60", false},
        {"2004-11", false},
        {"2004-11-05 -1:00:00", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A fresh import per case, primed with a valid 09:00:00 as the previous time.
        TMiraImport import;
        import.ConvertImportTime(QStringLiteral("2004-11-05 09:00:00"));
        if (c.Range)
            EXPECT_THROW(import.ConvertImportTime(QLatin1String(c.Text)), std::range_error);
        else
            EXPECT_THROW(import.ConvertImportTime(QLatin1String(c.Text)), std::invalid_argument);
        // A failed row is no previous row.
        import.ConvertImportTime(QStringLiteral("2004-11-05 09:00:10"));
        // 10 s after 09:00:00 shows the failed text did not become the previous time.
        EXPECT_EQ(import.FDuration, 10);
    }
}

} // namespace
