// One writer and its readers, and a writer killed in the middle of its appends.
#include "tests/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>

#include <cstdio>

using namespace dbftest;
using testutil::ReadAll;

namespace {

constexpr const char* kChildTable = "KOVIN_DBF_CHILD_TABLE";

struct DbfSharing : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("messung.dbf");
    DbfSharing() { TDbfTable::Create(file, SmallFields()); }
};

TEST_F(DbfSharing, AReaderSeesAppendsAtItsNextPass) {
    TDbfTable writer;
    writer.Open(file);
    AppendRow(writer, 1);
    TDbfTable reader;
    reader.Open(file, true);
    EXPECT_EQ(Numbers(reader), QList<int>({1}));

    AppendRow(writer, 2);
    AppendRow(writer, 3);
    EXPECT_EQ(Numbers(reader), QList<int>({1, 2, 3})); // First takes them in

    // An explicit refresh keeps the reader on its record and tells a grid.
    reader.SetRecNo(2);
    QSignalSpy appended(&reader, &TDbfTable::RecordsAppended);
    AppendRow(writer, 4);
    AppendRow(writer, 5);
    writer.First();
    writer.Edit();
    writer.FieldByName("TEXT").SetAsString("changed");
    writer.Post();
    reader.Refresh();
    EXPECT_EQ(reader.RecordCount(), 5);
    EXPECT_EQ(reader.RecNo(), 2);
    EXPECT_EQ(reader.FieldByName("NUMMER").AsInteger(), 2);
    ASSERT_EQ(appended.size(), 1);
    EXPECT_EQ(appended[0], QVariantList({4, 5}));
    EXPECT_EQ(reader.FieldText(1, 1), "changed");

    // A record the writer deletes is skipped by the reader's next pass.
    writer.SetRecNo(3);
    writer.Delete();
    EXPECT_EQ(Numbers(reader), QList<int>({1, 2, 4, 5}));
}

TEST_F(DbfSharing, OneWriterAtATime) {
    TDbfTable first;
    first.Open(file);
    TDbfTable second;
    EXPECT_THROW(second.Open(file), DbfError);
    EXPECT_FALSE(second.Active());
    TDbfTable reader;
    reader.Open(file, true); // readers are never kept out
    first.Close();
    second.Open(file);
    EXPECT_TRUE(second.Active());
}

// The child of the test below: appends numbered records until it is killed, and reports
// each number once its Post has returned.
TEST(DbfChild, DISABLED_AppendsUntilKilled) {
    const QString table = qEnvironmentVariable(kChildTable);
    if (table.isEmpty()) GTEST_SKIP() << "run by AKilledWriterLeavesEveryPostedRecord";
    TDbfTable t;
    t.Open(table);
    QElapsedTimer clock;
    clock.start();
    for (int n = t.RecordCount() + 1; clock.elapsed() < 60000; ++n) { // a safety stop if nobody kills it
        AppendRow(t, n, QStringLiteral("Zeile %1").arg(n), n / 100.0);
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

TEST_F(DbfSharing, AKilledWriterLeavesEveryPostedRecord) {
    int posted = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildTable, file);
        env.insert("TMPDIR", dir.path()); // what the killed child leaves goes with our folder
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=DbfChild.DISABLED_AppendsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Kill it once it has posted another 2000 records, while it goes on appending.
        const int target = posted + 2000;
        QByteArray pending;
        int last = posted;
        while (last < target) {
            ASSERT_TRUE(child.waitForReadyRead(20000)) << "the child stopped reporting at " << last;
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                bool ok = false;
                const int n = pending.left(nl).trimmed().toInt(&ok);
                if (ok) last = n;
                pending.remove(0, nl + 1);
            }
        }
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        TDbfTable t;
        t.Open(file);
        ASSERT_GE(t.RecordCount(), last);
        int expected = 1;
        for (t.First(); !t.Eof(); t.Next(), ++expected) {
            ASSERT_EQ(t.FieldByName("NUMMER").AsInteger(), expected);
            ASSERT_EQ(t.FieldByName("TEXT").AsString(), QStringLiteral("Zeile %1").arg(expected).left(10));
            ASSERT_DOUBLE_EQ(t.FieldByName("WERT").AsFloat(), expected / 100.0);
        }
        posted = t.RecordCount();
    }
    // And the table goes on.
    TDbfTable t;
    t.Open(file);
    AppendRow(t, posted + 1);
    t.Close();
    t.Open(file, true);
    EXPECT_EQ(t.RecordCount(), posted + 1);
    const QByteArray bytes = ReadAll(file);
    EXPECT_EQ(bytes.size(), 32 + 3 * 32 + 1 + (posted + 1) * 25 + 1);
}

} // namespace
