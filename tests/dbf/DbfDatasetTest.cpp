// The dataset operations: navigation and its flags, the edit cycle, orders and ranges,
// random reads for a grid and the signals a grid listens to.
#include "tests/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace dbftest;
using testutil::ReadAll;

namespace {

// Each test starts from an empty SmallFields table. fill writes records with NUMMER n, TEXT "r<n>"
// and WERT n/4 through its own handle, which is closed on return so that the test's handle reads
// them from the file.
struct DbfDataset : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("t.dbf");
    DbfDataset() { TDbfTable::Create(file, SmallFields()); }
    void fill(const QList<int>& numbers) {
        TDbfTable t;
        t.Open(file);
        for (int n : numbers)
            AppendRow(t, n, QStringLiteral("r%1").arg(n), n / 4.0);
    }
};

enum Step { Open, First, Last, Next, Prior };
struct Expect {
    Step Do;
    bool Bof, Eof;
    int RecNo;
};

// Opening sets Bof. An empty table is both Bof and Eof with RecNo 0 after any move. Next on the
// last record stays there and sets Eof, and Prior on the first record stays there and sets Bof.
TEST_F(DbfDataset, NavigationFlags) {
    const std::pair<QList<int>, std::vector<Expect>> cases[] = {
        {{},
         {{Open, true, true, 0},
          {Last, true, true, 0},
          {First, true, true, 0},
          {Next, true, true, 0},
          {Prior, true, true, 0}}},
        {{1},
         {{Open, true, false, 1},
          {Next, false, true, 1},
          {Next, false, true, 1},
          {Prior, true, false, 1},
          {Prior, true, false, 1},
          {Last, false, true, 1},
          {First, true, false, 1}}},
        {{1, 2, 3},
         {{Open, true, false, 1},
          {Next, false, false, 2},
          {Next, false, false, 3},
          {Next, false, true, 3},
          {Prior, false, false, 2},
          {Prior, false, false, 1},
          {Prior, true, false, 1},
          {Last, false, true, 3},
          {Prior, false, false, 2}}},
    };
    for (const auto& [numbers, steps] : cases) {
        SCOPED_TRACE(testing::Message() << numbers.size() << " records");
        // The table is recreated for each case so the case starts empty.
        TDbfTable::Create(file, SmallFields());
        fill(numbers);
        TDbfTable t;
        for (const Expect& e : steps) {
            switch (e.Do) {
            case Open:
                t.Open(file, true);
                break;
            case First:
                t.First();
                break;
            case Last:
                t.Last();
                break;
            case Next:
                t.Next();
                break;
            case Prior:
                t.Prior();
                break;
            }
            EXPECT_EQ(t.Bof(), e.Bof) << "step " << int(e.Do);
            EXPECT_EQ(t.Eof(), e.Eof) << "step " << int(e.Do);
            EXPECT_EQ(t.RecNo(), e.RecNo) << "step " << int(e.Do);
            if (e.RecNo > 0) {
                EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), numbers[e.RecNo - 1]);
            }
        }
        EXPECT_EQ(t.RecordCount(), numbers.size());
        EXPECT_EQ(Numbers(t), numbers); // a pass visits every record once
    }
}

// Field writes are refused outside an insert or edit. Edit is refused while there is no record.
TEST_F(DbfDataset, AppendEditPostCancelDelete) {
    TDbfTable t;
    t.Open(file);
    EXPECT_EQ(t.State(), TDbfState::Browse);
    EXPECT_THROW(t.FieldByName("NUMMER").SetAsInteger(1), DbfError); // not editing
    EXPECT_THROW(t.Edit(), DbfError);                                // no record

    AppendRow(t, 1, "eins", 1.5);
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.RecNo(), 1);
    // The file size after the first post, used to show that the cancelled append writes nothing.
    const qint64 size = ReadAll(file).size();

    t.Append(); // cancelled: nothing reaches the file, the cursor goes back
    EXPECT_EQ(t.State(), TDbfState::Insert);
    // A new record's fields start null.
    EXPECT_TRUE(t.FieldByName("NUMMER").IsNull());
    t.FieldByName("NUMMER").SetAsInteger(2);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(ReadAll(file).size(), size);
    EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), 1);

    t.Edit();
    t.FieldByName("TEXT").SetAsString("fünf");
    EXPECT_EQ(t.FieldByName("TEXT").AsString(), QStringLiteral("fünf"));
    t.Cancel();
    EXPECT_EQ(t.FieldByName("TEXT").AsString(), "eins");

    t.Edit();
    t.FieldByName("TEXT").SetAsString("sieben");
    t.Post();
    {
        TDbfTable other;
        other.Open(file, true);
        EXPECT_EQ(other.FieldByName("TEXT").AsString(), "sieben");
        EXPECT_EQ(other.FieldByName("WERT").AsFloat(), 1.5);
    }

    AppendRow(t, 2);
    AppendRow(t, 3);
    // Record numbers are 1-based.
    t.SetRecNo(2);
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), 3); // on the record after the deleted one
    EXPECT_EQ(Numbers(t), QList<int>({1, 3}));
    const QByteArray bytes = ReadAll(file);
    // The header is 32 bytes plus 32 per field for three fields, plus one terminator byte: 129 in
    // all. Record 2 starts at 129 + 25 = 154, and its first byte is the deletion flag.
    const int headerLength = 32 + 3 * 32 + 1, recordLength = 25;
    EXPECT_EQ(bytes[4], 3); // deleted records stay counted
    EXPECT_EQ(bytes[headerLength + recordLength], '*');

    t.Last();
    t.Delete(); // the last one: the cursor goes to the one before
    EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), 1);
    t.Delete();
    EXPECT_TRUE(t.Bof() && t.Eof());
    EXPECT_EQ(t.RecordCount(), 0);
    // Deleting on an empty table leaves the state and the file as they were.
    t.Delete(); // nothing left: nothing happens
    t.Close();
    t.Open(file, true);
    EXPECT_EQ(t.RecordCount(), 0);
}

// Moving the cursor posts an edited record. It drops an appended record with no field set. A
// second Append posts the pending one, and Close cancels an open edit.
TEST_F(DbfDataset, MovingOnPostsAChangedRecordAndDropsAnUnchangedOne) {
    fill({1, 2});
    TDbfTable t;
    t.Open(file);
    t.Edit();
    t.FieldByName("WERT").SetAsFloat(9);
    t.Next(); // posts
    EXPECT_EQ(t.State(), TDbfState::Browse);
    t.Append();
    t.First(); // nothing set: dropped
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("WERT").AsFloat(), 9);
    t.Append();
    t.FieldByName("NUMMER").SetAsInteger(3);
    t.Append(); // the first one is posted
    t.Cancel();
    EXPECT_EQ(Numbers(t), QList<int>({1, 2, 3}));
    t.Edit();
    t.FieldByName("NUMMER").SetAsInteger(4);
    t.Close(); // closing cancels
    t.Open(file, true);
    EXPECT_EQ(Numbers(t), QList<int>({1, 2, 3}));
}

// Every change is refused with DbfError and the file stays byte for byte the same.
TEST_F(DbfDataset, AReadOnlyTableRefusesEveryChange) {
    fill({1});
    const QByteArray before = ReadAll(file);
    TDbfTable t;
    t.Open(file, true);
    EXPECT_TRUE(t.ReadOnly());
    EXPECT_THROW(t.Append(), DbfError);
    EXPECT_THROW(t.Edit(), DbfError);
    EXPECT_THROW(t.Delete(), DbfError);
    EXPECT_THROW(t.FieldByName("NUMMER").SetAsInteger(2), DbfError);
    EXPECT_EQ(ReadAll(file), before);
}

struct ProfileRow {
    const char* Profil;
    int Messwert;
};

// Eight rows with repeated keys. Bezeichnung holds the append position, so records with equal keys
// can be told apart in the expected orders.
struct DbfOrders : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("Profile.ADT");
    TDbfTable t;
    int appended = 0;
    DbfOrders() {
        TDbfTable::Create(file,
                          {{"PROFIL", 'C', 10, 0}, {"MESSWERT", 'N', 6, 0}, {"BEZEICHNUNG", 'C', 8, 0}});
        t.Open(file);
        const ProfileRow rows[] = {{"B", 3}, {"A", 2}, {"AB", 1}, {"B", 1},
                                   {"A", 1}, {"", 5},  {"B", 2},  {"A", 2}};
        for (const ProfileRow& r : rows)
            append(r.Profil, r.Messwert);
    }
    void append(const char* profil, int messwert) {
        t.Append();
        t.FieldByName("Profil").SetAsString(profil);
        t.FieldByName("Messwert").SetAsInteger(messwert);
        // Field names are matched in any case, "Profil" finding PROFIL.
        t.FieldByName("Bezeichnung").SetAsString(QString::number(++appended)); // the physical number
        t.Post();
    }
    // "PROFIL/MESSWERT/physical number" of every record in visiting order.
    QStringList rows() {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out.append(QStringLiteral("%1/%2/%3")
                           .arg(t.FieldByName("PROFIL").AsString(), t.FieldByName("MESSWERT").AsString(),
                                t.FieldByName("Bezeichnung").AsString()));
        return out;
    }
};

TEST_F(DbfOrders, OrderByAListOfFields) {
    // Fields are separated by semicolons; the string is kept as given.
    t.SetIndexFieldNames("PROFIL;MESSWERT");
    EXPECT_EQ(t.IndexFieldNames(), "PROFIL;MESSWERT");
    // Ties (A 2) keep the physical order; the empty name comes first.
    EXPECT_EQ(rows(), QStringList({"/5/6", "A/1/5", "A/2/2", "A/2/8", "AB/1/3", "B/1/4", "B/2/7", "B/3/1"}));
    // "primary" names the order just set; it keeps the same fields.
    t.SetIndexName("primary");
    EXPECT_EQ(t.IndexFieldNames(), "PROFIL;MESSWERT");
    EXPECT_EQ(rows().first(), "/5/6");
    t.SetIndexFieldNames("messwert");
    EXPECT_EQ(rows(), QStringList({"AB/1/3", "B/1/4", "A/1/5", "A/2/2", "B/2/7", "A/2/8", "B/3/1", "/5/6"}));
    // The empty name returns to physical order, where B/3/1 comes first.
    t.SetIndexName("");
    EXPECT_EQ(rows().first(), "B/3/1");
    // An unknown order name or field name throws DbfError, and so does a range while no order is
    // set.
    EXPECT_THROW(t.SetIndexName("BYNAME"), DbfError);
    EXPECT_THROW(t.SetIndexFieldNames("PROFIL;NOPE"), DbfError);
    EXPECT_THROW(t.SetRange("A", "A"), DbfError); // a range needs an order
}

TEST_F(DbfOrders, RangesHoldOneProfile) {
    t.SetIndexName("PRIMARY");
    // The range is inclusive at both ends and compared on the first order field. RecordCount then
    // counts only the records inside it, and the cursor starts at Bof.
    t.SetRange("B", "B");
    EXPECT_TRUE(t.RangeActive());
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(rows(), QStringList({"B/1/4", "B/2/7", "B/3/1"}));
    t.SetRange("A", "A");
    // Whole values are compared, so "A".."A" does not take "AB".
    EXPECT_EQ(rows(), QStringList({"A/1/5", "A/2/2", "A/2/8"})); // not "AB"
    t.SetRange("", "");
    EXPECT_EQ(rows(), QStringList({"/5/6"}));
    // The list form gives one value per order field, here B 2 through B 3.
    t.SetRange(QStringList{"B", "2"}, QStringList{"B", "3"});
    EXPECT_EQ(rows(), QStringList({"B/2/7", "B/3/1"}));
    // An empty lower list leaves the range open below. Everything up to "AB" gives the empty name,
    // three A and AB: 5 records.
    t.SetRange(QStringList{}, QStringList{"AB"});
    EXPECT_EQ(t.RecordCount(), 5);
    // "x" is not a number for MESSWERT, so the range is refused.
    EXPECT_THROW(t.SetRange(QStringList{"B", "x"}, QStringList{"B", "x"}), DbfError);
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 8);
}

TEST_F(DbfOrders, ChangesWithinARange) {
    t.SetIndexName("PRIMARY");
    t.SetRange("B", "B");
    // B 0 sorts before B 1, so the new record becomes record 1 of the range.
    append("B", 0); // takes its place in the order, and the cursor goes with it
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.FieldByName("MESSWERT").AsInteger(), 0);
    // The count stays at 3 B records plus B 0.
    append("C", 1); // outside the range: written, not shown
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.State(), TDbfState::Browse);

    t.SetRecNo(2); // B 1
    t.Edit();
    t.FieldByName("MESSWERT").SetAsInteger(7);
    // Re-sorted as B 7, the record comes after B 0, B 2 and B 3, so it becomes record 4.
    t.Post(); // moves to the end of the range
    EXPECT_EQ(t.RecNo(), 4);
    EXPECT_EQ(rows(), QStringList({"B/0/9", "B/2/7", "B/3/1", "B/7/4"}));
    t.SetRecNo(1);
    t.Edit();
    t.FieldByName("PROFIL").SetAsString("A");
    t.Post(); // leaves the range
    // Renamed to A, the record drops out of the range, leaving 3.
    EXPECT_EQ(t.RecordCount(), 3);

    // Deleting a profile: every record of the range, the others stay.
    for (t.First(); !t.Eof();)
        t.Delete();
    // Deleting at the cursor moves on to the next record of the range until none are left.
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(t.Bof() && t.Eof());
    t.CancelRange();
    // Records outside the range survive, including the C record and B 0, which became A.
    EXPECT_EQ(rows(), QStringList({"/5/6", "A/0/9", "A/1/5", "A/2/2", "A/2/8", "AB/1/3", "C/1/10"}));
}

// FieldText takes a 1-based record number and a 0-based field index. WERT is printed with its
// field's decimals, so 30/4 gives "7.50". Record 4 or field 3 is out of range and throws.
TEST_F(DbfDataset, FieldTextReadsAnyRecordWithoutMovingTheCursor) {
    fill({10, 20, 30});
    TDbfTable t;
    t.Open(file, true);
    t.Next();
    EXPECT_EQ(t.FieldText(3, 0), "30");
    EXPECT_EQ(t.FieldText(1, 1), "r10");
    EXPECT_EQ(t.FieldText(3, 2), "7.50");
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), 20);
    EXPECT_THROW(t.FieldText(4, 0), DbfError);
    EXPECT_THROW(t.FieldText(1, 3), DbfError);
}

// RecordsAppended carries two numbers, both 2 after the second append. RecordChanged carries the
// posted record's number, and Delete emits DataChanged.
TEST_F(DbfDataset, SignalsForAGridAndHoldingThemBack) {
    TDbfTable t;
    t.Open(file);
    QSignalSpy appended(&t, &TDbfTable::RecordsAppended);
    QSignalSpy changed(&t, &TDbfTable::RecordChanged);
    QSignalSpy data(&t, &TDbfTable::DataChanged);
    AppendRow(t, 1);
    AppendRow(t, 2);
    ASSERT_EQ(appended.size(), 2);
    EXPECT_EQ(appended[1], QVariantList({2, 2}));
    t.First();
    t.Edit();
    t.FieldByName("WERT").SetAsFloat(3);
    t.Post();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1);
    t.Delete();
    EXPECT_EQ(data.size(), 1);

    // DisableControls nests. Signals are held until as many EnableControls calls have been made,
    // and then a single DataChanged is emitted instead of the held RecordsAppended.
    t.DisableControls();
    t.DisableControls();
    AppendRow(t, 3);
    t.First();
    t.EnableControls();
    EXPECT_EQ(appended.size(), 2);
    EXPECT_EQ(data.size(), 1);
    t.EnableControls();
    EXPECT_EQ(data.size(), 2);
    EXPECT_EQ(appended.size(), 2);
    EXPECT_FALSE(t.ControlsDisabled());
}

} // namespace
