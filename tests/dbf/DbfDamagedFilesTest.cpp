// Damaged files: refused with a clear error and never written; a table whose last write
// was cut off opens with its whole records and is repaired by the next append.
#include "tests/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <new>
#include <sys/mman.h>

using namespace dbftest;
using testutil::ReadAll;
using testutil::WriteAll;

namespace {

struct DbfDamaged : ::testing::Test {
    QTemporaryDir dir;
};

TEST_F(DbfDamaged, RefusedWithoutAByteWritten) {
    const std::pair<const char*, const char*> fixtures[] = {
        {"truncated_header.dbf", "header is cut off"}, {"cut_in_descriptors.dbf", "header is cut off"},
        {"bad_header_length.dbf", "header length"},    {"bad_record_length.dbf", "record length"},
        {"not_a_dbf.dbf", "not a dBase table"},
    };
    for (auto [name, cause] : fixtures) {
        const QString file = CopyFixture(dir, name);
        const QByteArray before = ReadAll(file);
        ASSERT_FALSE(before.isEmpty()) << name;
        for (bool readOnly : {false, true}) {
            TDbfTable t;
            try {
                t.Open(file, readOnly);
                ADD_FAILURE() << name << " opened";
            } catch (const DbfError& e) {
                EXPECT_TRUE(e.Message.contains(QDir::toNativeSeparators(file))) << e.Message.toStdString();
                EXPECT_TRUE(e.Message.contains(cause)) << e.Message.toStdString();
            }
            EXPECT_FALSE(t.Active());
            EXPECT_THROW(t.Append(), DbfError);
            EXPECT_THROW(t.First(), DbfError);
        }
        EXPECT_EQ(ReadAll(file), before) << name;
    }
}

TEST_F(DbfDamaged, MissingEmptyAndFolderAreErrors) {
    WriteAll(dir.filePath("empty.dbf"), QByteArray());
    for (const QString& file : {dir.filePath("missing.dbf"), dir.filePath("empty.dbf"), dir.path()}) {
        TDbfTable t;
        EXPECT_THROW(t.Open(file), DbfError) << file.toStdString();
        EXPECT_FALSE(t.Active());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.dbf")));
    EXPECT_EQ(QFileInfo(dir.filePath("empty.dbf")).size(), 0);
}

TEST_F(DbfDamaged, CutOffInTheLastRecordOpensWithTheRecordsBeforeIt) {
    const QString file = CopyFixture(dir, "cut_last_record.dbf");
    const QByteArray before = ReadAll(file);
    {
        TDbfTable reader;
        reader.Open(file, true);
        EXPECT_EQ(reader.RecordCount(), 2);
        EXPECT_EQ(reader.FieldByName("NAME").AsString(), "row 1");
        reader.Last();
        EXPECT_EQ(reader.FieldByName("NAME").AsString(), "row 2");
        EXPECT_EQ(reader.FieldByName("VALUE").AsFloat(), 2.5);
    }
    EXPECT_EQ(ReadAll(file), before); // opening repairs nothing

    TDbfTable t;
    t.Open(file);
    ASSERT_EQ(t.RecordCount(), 2);
    t.Append();
    t.FieldByName("NAME").SetAsString("new");
    t.FieldByName("COUNT").SetAsInteger(9);
    t.Post();
    t.Close();

    const QByteArray after = ReadAll(file);
    const int headerLength = 32 + 6 * 32 + 1, recordLength = 1 + 12 + 5 + 8 + 1 + 8 + 10;
    EXPECT_EQ(after.size(), headerLength + 3 * recordLength + 1);
    EXPECT_EQ(after.back(), '\x1a');
    EXPECT_EQ(after[4], 3);                               // the count
    const int kept = headerLength + 2 * recordLength - 8; // all but the date and the count
    EXPECT_EQ(after.mid(8, kept), before.mid(8, kept));
    t.Open(file, true);
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names.append(t.FieldByName("NAME").AsString());
    EXPECT_EQ(names, QStringList({"row 1", "row 2", "new"}));
}

TEST_F(DbfDamaged, ARecordWrittenButNotCountedIsNotPosted) {
    // A writer killed between the record and the header leaves a whole record that
    // the header does not count; it was never posted.
    const QString file = dir.filePath("t.dbf");
    TDbfTable::Create(file, SmallFields());
    {
        TDbfTable t;
        t.Open(file);
        for (int i = 1; i <= 3; ++i)
            AppendRow(t, i);
    }
    QByteArray bytes = ReadAll(file);
    bytes[4] = 2;
    WriteAll(file, bytes);

    TDbfTable t;
    t.Open(file);
    EXPECT_EQ(Numbers(t), QList<int>({1, 2}));
    AppendRow(t, 4);
    EXPECT_EQ(Numbers(t), QList<int>({1, 2, 4}));
    EXPECT_EQ(ReadAll(file).size(), bytes.size()); // written over the uncounted one
}

TEST_F(DbfDamaged, TheNextAppendCutsAGarbageTail) {
    const QString file = dir.filePath("t.dbf");
    TDbfTable::Create(file, SmallFields());
    {
        TDbfTable t;
        t.Open(file);
        AppendRow(t, 1);
    }
    const qint64 size = QFileInfo(file).size();
    QByteArray bytes = ReadAll(file);
    WriteAll(file, bytes + QByteArray(100, 'x'));
    TDbfTable t;
    t.Open(file);
    EXPECT_EQ(t.RecordCount(), 1);
    AppendRow(t, 2);
    t.Close();
    const QByteArray after = ReadAll(file);
    EXPECT_EQ(after.size(), size + 25); // one record of 25 bytes more, then 0x1A
    EXPECT_EQ(after.back(), '\x1a');
    t.Open(file, true);
    EXPECT_EQ(Numbers(t), QList<int>({1, 2}));
}

TEST_F(DbfDamaged, ASparseFileAsLongAsItsHeaderClaimsDoesNotTakeTheMemory) {
    // Each open runs under a memory limit, so that a fault fails here instead of taking
    // the machine's memory.
    constexpr qint64 headroom = qint64(1) << 30;
    const QString huge = dir.filePath("huge.dbf");
    ASSERT_TRUE(testutil::WriteSparseTable(huge, 4294967295u)); // 8 GB
    {
        testutil::ScopedMemoryLimit limit(headroom);
        ASSERT_TRUE(limit.Active());
        TDbfTable t;
        try {
            t.Open(huge, true);
            ADD_FAILURE() << "opened";
        } catch (const DbfError& e) {
            EXPECT_TRUE(e.Message.contains("more than a table can hold")) << e.Message.toStdString();
        }
        EXPECT_FALSE(t.Active());
    }

    // A count the view could hold, but not in the memory left: the view grows as it
    // reads and gives back what it took when it fails.
    if (!testutil::ScopedMemoryLimit::AllocationsThrow())
        GTEST_SKIP() << "allocations do not throw in this build";
    const QString big = dir.filePath("big.dbf");
    ASSERT_TRUE(testutil::WriteSparseTable(big, 1'000'000'000u));
    testutil::ScopedMemoryLimit limit(headroom);
    TDbfTable t;
    EXPECT_THROW(t.Open(big, true), std::bad_alloc);
    EXPECT_FALSE(t.Active());
    void* after =
        ::mmap(nullptr, size_t(headroom * 3 / 4), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(after, MAP_FAILED);
    if (after != MAP_FAILED) ::munmap(after, size_t(headroom * 3 / 4));
}

} // namespace
