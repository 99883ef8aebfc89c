// The file format: what the engine reads from and writes to a DBF file, byte for byte,
// compared with tables laid out by an independent writer (tests/data/dbf/make_fixtures.py).
#include "tests/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>

using namespace dbftest;
using testutil::ReadAll;

namespace {

// Each test gets its own temporary folder, which goes away with its files when the test ends;
// path() names a file in it, t.dbf unless told otherwise.
struct DbfFormat : ::testing::Test {
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("t.dbf")) const { return dir.filePath(name); }
};

// The fields of reference.dbf in the fixture's order; WritesTheBytesOfTheFormat compares whole
// files, so every name, type, size and decimal count here must match the fixture exactly, and the
// mixed-case names must come out as they are stored there.
QList<TDbfFieldDef> referenceFields() {
    return {{QStringLiteral("Name"), 'C', 12, 0}, {QStringLiteral("count"), 'N', 5, 0},
            {QStringLiteral("VALUE"), 'N', 8, 2}, {QStringLiteral("FLAG"), 'L', 1, 0},
            {QStringLiteral("DAY"), 'D', 8, 0},   {QStringLiteral("RATIO"), 'F', 10, 4}};
}

// The names come back upper case (compare "Name" and "count" above), and FieldByName finds "name"
// regardless of case.
TEST_F(DbfFormat, ReadsATableOfAnotherWriter) {
    TDbfTable t;
    // The second argument true opens it as a reader, as the other tests do for tables they only
    // read.
    t.Open(CopyFixture(dir, QStringLiteral("reference.dbf")), true);
    ASSERT_EQ(t.FieldCount(), 6);
    const char* names[] = {"NAME", "COUNT", "VALUE", "FLAG", "DAY", "RATIO"};
    const char types[] = {'C', 'N', 'N', 'L', 'D', 'F'};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.Field(i)->Name(), names[i]);
        EXPECT_EQ(t.Field(i)->Type(), types[i]);
    }
    EXPECT_EQ(t.Field(2)->Size(), 8);
    EXPECT_EQ(t.Field(2)->Decimals(), 2);
    // The fixture holds three records, the second one marked deleted, as WritesTheBytesOfTheFormat
    // builds it.
    EXPECT_EQ(t.RecordCount(), 2); // the deleted record is skipped

    EXPECT_EQ(t.FieldByName("name").AsString(), QStringLiteral("Grüße €"));
    EXPECT_EQ(t.FieldByName("COUNT").AsInteger(), 42);
    EXPECT_EQ(t.FieldByName("VALUE").AsFloat(), -3.5);
    // AsString of an N field gives the stored text without its padding, so the two decimals stay:
    // "-3.50", not "-3.5".
    EXPECT_EQ(t.FieldByName("VALUE").AsString(), "-3.50");
    EXPECT_TRUE(t.FieldByName("FLAG").AsBoolean());
    EXPECT_EQ(t.FieldByName("DAY").AsDate(), QDate(2004, 11, 5));
    EXPECT_EQ(t.FieldByName("RATIO").AsFloat(), 0.125);

    t.Next(); // the empty record: every field reads as empty text and as 0
    ASSERT_FALSE(t.Eof());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(t.Field(i)->IsNull()) << i;
        EXPECT_EQ(t.Field(i)->AsString(), "") << i;
    }
    EXPECT_EQ(t.FieldByName("VALUE").AsFloat(), 0.0);
    EXPECT_EQ(t.FieldByName("COUNT").AsInteger(), 0);
    // A blank date reads as an invalid QDate rather than throwing.
    EXPECT_FALSE(t.FieldByName("DAY").AsDate().isValid());
    t.Next();
    EXPECT_TRUE(t.Eof());
}

TEST_F(DbfFormat, WritesTheBytesOfTheFormat) {
    TDbfTable::Create(path(), referenceFields());
    TDbfTable t;
    t.Open(path());
    t.Append();
    t.FieldByName("NAME").SetAsString(QStringLiteral("Grüße €"));
    t.FieldByName("COUNT").SetAsInteger(42);
    t.FieldByName("VALUE").SetAsFloat(-3.5);
    t.FieldByName("FLAG").SetAsBoolean(true);
    t.FieldByName("DAY").SetAsDate(QDate(2004, 11, 5));
    t.FieldByName("RATIO").SetAsFloat(0.125);
    t.Post();
    t.Append();
    // The second record goes in as text, to check the parsers: a comma is taken as the decimal
    // point, "F" as false and an ISO date as a date.
    t.FieldByName("NAME").SetAsString("gone");
    t.FieldByName("COUNT").SetAsString("7");
    t.FieldByName("VALUE").SetAsString("1,0");
    t.FieldByName("FLAG").SetAsString("F");
    t.FieldByName("DAY").SetAsString("1999-12-31");
    t.FieldByName("RATIO").SetAsFloat(2);
    t.Post();
    // Delete marks the record just posted; it stays in the file with its mark, which is why the
    // fixture has three records and the reader two.
    t.Delete();
    t.Append();
    t.Post(); // an empty record
    t.Close();

    QByteArray written = ReadAll(path());
    const QByteArray expected = ReadAll(FixturePath("reference.dbf"));
    const QDate today = QDate::currentDate();
    // Header bytes 1 to 3 hold the date of the last change as year minus 1900, month and day, e.g.
    // 2024-03-07 gives 124, 3, 7.
    EXPECT_EQ(static_cast<unsigned char>(written[1]), today.year() - 1900);
    EXPECT_EQ(static_cast<unsigned char>(written[2]), today.month());
    EXPECT_EQ(static_cast<unsigned char>(written[3]), today.day());
    written.replace(1, 3, expected.mid(1, 3)); // the date of the last change differs
    // Comparing hex text makes a failure show which bytes differ.
    EXPECT_EQ(written.toHex(' '), expected.toHex(' '));
}

// Every value goes in through SetAsString and comes out through AsString; the Back columns are the
// text the field then holds.
TEST_F(DbfFormat, RoundTripsOfEveryFieldType) {
    TDbfTable::Create(path(), {{"TEXT", 'C', 8, 0},
                               {"INT", 'N', 6, 0},
                               {"DEC", 'N', 9, 3},
                               {"FLT", 'F', 12, 4},
                               {"OK", 'L', 1, 0},
                               {"DAY", 'D', 8, 0}});
    struct Row {
        QString Text, Int, Dec, Flt, Ok, Day; // as written through SetAsString
        QString TextBack, IntBack, DecBack, FltBack, OkBack, DayBack;
    };
    // Row 1: "3,14159" rounds to the three decimals of DEC, "-0.00001" rounds to 0.0000 without
    // its sign, "t" becomes "T". Row 2: text is cut to the 8 bytes of TEXT, "1e3" is read as 1000,
    // "01.02.2003" as day.month.year. Row 3: empty stays empty.
    const Row rows[] = {
        {"  Ölmeß", "-12345", "3,14159", "-0.00001", "t", "20240229", //
         "  Ölmeß", "-12345", "3.142", "0.0000", "T", "20240229"},
        {"longer than eight", "7", "-0.5", "1e3", "n", "01.02.2003", //
         "longer t", "7", "-0.500", "1000.0000", "F", "20030201"},
        {"", "", "", "", "", "", "", "", "", "", "", ""},
    };
    {
        // The writer goes out of scope at the end of this block, so the table is closed before it
        // is opened again as a reader.
        TDbfTable t;
        t.Open(path());
        for (const Row& r : rows) {
            t.Append();
            const QString in[] = {r.Text, r.Int, r.Dec, r.Flt, r.Ok, r.Day};
            for (int i = 0; i < 6; ++i)
                t.Field(i)->SetAsString(in[i]);
            t.Post();
        }
    }
    TDbfTable t;
    t.Open(path(), true);
    // The all-empty row still counts as a record.
    ASSERT_EQ(t.RecordCount(), 3);
    for (const Row& r : rows) {
        const QString back[] = {r.TextBack, r.IntBack, r.DecBack, r.FltBack, r.OkBack, r.DayBack};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(t.Field(i)->AsString(), back[i]) << "field " << i;
        t.Next();
    }
    // Numbers and the other readers of the first record.
    t.First();
    EXPECT_EQ(t.FieldByName("INT").AsFloat(), -12345);
    // The tolerance of EXPECT_DOUBLE_EQ covers the step from the decimal text "3.142" to a double.
    EXPECT_DOUBLE_EQ(t.FieldByName("DEC").AsFloat(), 3.142);
    EXPECT_TRUE(t.FieldByName("OK").AsBoolean());
    EXPECT_EQ(t.FieldByName("DAY").AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t.FieldByName("TEXT").AsString(), QStringLiteral("  Ölmeß")); // leading blanks stay
}

// Nothing is posted here; each reader sees what the setter just put into the record.
TEST_F(DbfFormat, ConversionsBetweenTextAndNumbers) {
    TDbfTable::Create(path(), {{"TEXT", 'C', 8, 0}, {"NUM", 'N', 8, 2}, {"DAY", 'D', 8, 0}});
    TDbfTable t;
    t.Open(path());
    t.Append();
    TDbfField& text = t.FieldByName("TEXT");
    TDbfField& num = t.FieldByName("NUM");
    // Integers round to the nearest, halves to the even neighbour.
    const std::pair<double, int> halves[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.51, 3}, {-0.49, 0}};
    for (auto [v, expected] : halves) {
        num.SetAsFloat(v);
        EXPECT_EQ(num.AsInteger(), expected) << v;
    }
    // Blanks around the text are ignored and the comma read as the decimal point; 12.75 rounds to
    // 13.
    text.SetAsString(" 12,75 ");
    EXPECT_EQ(text.AsFloat(), 12.75);
    EXPECT_EQ(text.AsInteger(), 13);
    text.SetAsFloat(20.9);
    EXPECT_EQ(text.AsString(), "20.9");
    // Empty text reads as 0, but text that is no number, such as "abc", throws.
    text.SetAsString("");
    EXPECT_EQ(text.AsFloat(), 0.0);
    text.SetAsString("abc");
    EXPECT_THROW(text.AsFloat(), DbfError);
    EXPECT_THROW(num.SetAsString("12a"), DbfError);
    EXPECT_THROW(t.FieldByName("DAY").SetAsString("31.02.2024"), DbfError);
    EXPECT_THROW(t.FieldByName("DAY").AsFloat(), DbfError);
    // 123456789 needs nine characters and TEXT has eight, so it is refused, whereas text is cut to
    // fit.
    EXPECT_THROW(text.SetAsFloat(123456789.0), DbfError); // a number is never cut
    // Empty text makes a number field null, not zero.
    num.SetAsString("");
    EXPECT_TRUE(num.IsNull());
}

// Every case starts from a new table with one posted record, NUM 1 and TEXT "old", and then edits
// it.
TEST_F(DbfFormat, NumbersThatDoNotFitAreRefusedAndTheRecordStays) {
    struct Case {
        int Width, Decimals;
        double Value;
        const char* Stored; // nullptr: does not fit
    };
    // At 5.2, 100 would be "100.00" and -10 "-10.00", six characters each; 99.996 rounds to 100.00
    // and fails while 99.994 rounds to 99.99; -0.001 rounds to zero and loses its sign. At 3.0,
    // 999.5 rounds up to 1000.
    const Case cases[] = {
        {5, 2, 99.99, "99.99"},  {5, 2, 100, nullptr},    {5, 2, -9.99, "-9.99"},
        {5, 2, -10, nullptr},    {5, 2, 99.996, nullptr}, {5, 2, 99.994, "99.99"},
        {5, 2, -0.001, " 0.00"}, {3, 0, 999, "999"},      {3, 0, 999.5, nullptr},
        {3, 0, -99, "-99"},      {3, 0, -100, nullptr},   {14, 3, -999999999.999, "-999999999.999"},
        {14, 3, 1e10, nullptr},  {5, 2, NAN, nullptr},    {5, 2, INFINITY, nullptr},
        {5, 2, -1e300, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "." << c.Decimals << " " << c.Value);
        // The same file is created again each round; the previous round's table object has gone
        // out of scope by then.
        const QString file = path(QStringLiteral("fit.dbf"));
        TDbfTable::Create(file, {{"NUM", 'N', c.Width, c.Decimals}, {"TEXT", 'C', 4, 0}});
        TDbfTable t;
        t.Open(file);
        t.Append();
        t.FieldByName("NUM").SetAsFloat(1);
        t.FieldByName("TEXT").SetAsString("old");
        t.Post();
        // The file as posted; a refused number must leave it exactly like this.
        const QByteArray before = ReadAll(file);

        t.Edit();
        t.FieldByName("TEXT").SetAsString("new");
        if (c.Stored) {
            t.FieldByName("NUM").SetAsFloat(c.Value);
            t.Post();
            t.Close();
            // The record is last, followed by one end byte, and TEXT with its 4 bytes ends the
            // record, so NUM starts at size - 1 - 4 - width; with width 5 that is the five bytes
            // from size - 10.
            EXPECT_EQ(ReadAll(file).mid(before.size() - 1 - 4 - c.Width, c.Width),
                      QByteArray(c.Stored).rightJustified(c.Width));
            continue;
        }
        // A refused number throws a DbfError whose message names the file, the field and the
        // reason.
        try {
            t.FieldByName("NUM").SetAsFloat(c.Value);
            ADD_FAILURE() << "no error";
        } catch (const DbfError& e) {
            EXPECT_TRUE(e.Message.contains("fit.dbf")) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains("NUM")) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains("does not fit")) << e.Message.toStdString();
        }
        // Cancel drops the whole edit, the "new" text included, so the file and NUM stay as they
        // were.
        t.Cancel();
        EXPECT_EQ(ReadAll(file), before);
        EXPECT_EQ(t.FieldByName("NUM").AsFloat(), 1.0);
        // Posting the other fields keeps the number it had.
        t.Edit();
        try {
            t.FieldByName("NUM").SetAsFloat(c.Value);
        } catch (const DbfError&) {
        }
        t.FieldByName("TEXT").SetAsString("new");
        t.Post();
        EXPECT_EQ(t.FieldByName("NUM").AsFloat(), 1.0);
    }
}

// Names are stored upper case and cut to ten characters; lookups are cut and compared the same
// way, so "Bezeichnung" finds BEZEICHNUN while the shorter "Bezeich" finds nothing.
TEST_F(DbfFormat, FieldNamesWithoutCaseAndByTheirFirstTenCharacters) {
    TDbfTable::Create(path(), {{"Bezeichnung", 'C', 20, 0}, {"EinheitTox", 'C', 5, 0}, {"O2", 'N', 5, 1}});
    TDbfTable t;
    t.Open(path());
    EXPECT_EQ(t.Field(0)->Name(), "BEZEICHNUN");
    EXPECT_EQ(t.Field(1)->Name(), "EINHEITTOX");
    for (const char* name : {"Bezeichnung", "BEZEICHNUN", "bezeichnun"})
        EXPECT_EQ(t.FindField(name), t.Field(0)) << name;
    EXPECT_EQ(t.FindField("EinheitTOX"), t.Field(1));
    EXPECT_EQ(&t.FieldByName("o2"), t.Field(2));
    EXPECT_EQ(t.FindField("Bezeich"), nullptr);
    EXPECT_EQ(t.FindField("QA"), nullptr);
    // FieldByName throws for an unknown name where FindField gives nullptr, and the message names
    // both the field and the table file.
    try {
        t.FieldByName("BezugO2");
        ADD_FAILURE() << "no error";
    } catch (const DbfError& e) {
        EXPECT_TRUE(e.Message.contains("BezugO2"));
        EXPECT_TRUE(e.Message.contains("t.dbf"));
    }
}

// Refused: no fields, two names equal in their first ten characters, a '-' in a name, a leading
// digit, an N of width 21, 4 decimals in an N of width 5, C widths 0 and 255, and type M.
TEST_F(DbfFormat, CreateRefusesDefinitionsNoReaderTakes) {
    const QList<QList<TDbfFieldDef>> bad = {
        {},
        {{"Bezeichnung1", 'C', 5, 0}, {"Bezeichnung2", 'C', 5, 0}}, // the same ten characters
        {{"O-2", 'N', 5, 1}},
        {{"1ST", 'N', 5, 1}},
        {{"N", 'N', 21, 0}},
        {{"N", 'N', 5, 4}},
        {{"C", 'C', 0, 0}},
        {{"C", 'C', 255, 0}},
        {{"M", 'M', 10, 0}},
    };
    for (const auto& fields : bad) {
        EXPECT_THROW(TDbfTable::Create(path(), fields), DbfError) << fields.size();
        // A refused definition leaves no file behind.
        EXPECT_FALSE(QFile::exists(path()));
    }
}

} // namespace
