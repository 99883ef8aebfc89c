// A recording killed at random moments: the writer appends interval records as the
// table window does, is killed with SIGKILL, and both the engine and shapelib's
// dbfdump must read every record it had reported as posted.
#include "acquisition/core/Settings.h"
#include "acquisition/core/TableRecorder.h"
#include "platform/dbf/DbfTable.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The environment variable that carries the table path to the child. Without it the child test
// skips itself.
constexpr const char* kChildTable = "KOVIN_KILL_TEST_TABLE";

// The sample of interval n: every channel present, values that tell the records apart.
TMeasurementSet SampleOf(int n) {
    // Records are told apart by their values. Channel ch of record n gets ch*1000 + n%997 + 0.125,
    // so channel 2 of record 5 reads 2005.125. 0.125 is an exact binary fraction, which suits the
    // exact float comparison made later by the parent.
    TMeasurementSet s{};
    for (int ch = 1; ch <= ChannelCount; ++ch) {
        s.Present[ch] = true;
        s.Values[ch] = ch * 1000 + n % 997 + 0.125;
    }
    // O2 runs from 3.0 to 7.9 across records.
    s.Values[chO2] = 3 + (n % 50) / 10.0; // the burner is on
    s.SampleCount = 1;
    return s;
}

// One interval of one second per record, so every tick posts one.
TEST(RecordingChild, DISABLED_RecordsUntilKilled) {
    // Set only when the parent starts this binary, so a normal run with disabled tests enabled
    // skips here.
    const QString path = qEnvironmentVariable(kChildTable);
    if (path.isEmpty()) GTEST_SKIP() << "run by ARecordingKilledAtRandomMomentsKeepsEveryPostedRecord";
    ResetSettingsToInitial();
    TDbfTable table;
    table.Open(path);
    TTableRecorder recorder(table);
    recorder.Start(1, 0);
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0, 0));
    for (int i = 0; i < 100000; ++i) { // a safety stop if nobody kills it
        // The sample number is the number of the record about to be written, so record n carries
        // SampleOf(n) and the parent can check values by NUMMER.
        recorder.AddSample(SampleOf(recorder.RecordNo() + 1));
        // Record n is timed n seconds after the start, so every record's DAUER is 1.
        ASSERT_EQ(recorder.FinishInterval(start.addSecs(recorder.RecordNo() + 1), 4, false),
                  TTableRecorder::TWriteResult::Written)
            << recorder.LastError().toStdString();
        // A number is printed and flushed only after FinishInterval returned Written. The parent
        // counts a record as posted on that line alone, so a missing flush would only make the
        // parent's count lag.
        std::printf("%d\n", recorder.RecordNo());
        std::fflush(stdout);
    }
}

// NUMMER of every record as dbfdump reads it, or why it could not.
bool NumbersByDbfdump(const QString& dbfdump, const QString& path, std::vector<int>& numbers, QString& why) {
    // Collects NUMMER values in file order from dbfdump's "-m -r" output. It fails on a timeout
    // after 60 s, an abnormal exit, a non-zero exit code or any number that does not parse.
    QProcess p;
    p.start(dbfdump, {"-m", "-r", path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("NUMMER:")) continue;
        bool ok = false;
        // mid(7) skips the seven characters of "NUMMER:".
        numbers.push_back(line.mid(7).trimmed().toInt(&ok));
        if (!ok) {
            why = QStringLiteral("NUMMER unreadable: ") + QString::fromLatin1(line);
            return false;
        }
    }
    return true;
}

TEST(RecordingKill, ARecordingKilledAtRandomMomentsKeepsEveryPostedRecord) {
    const QString dbfdump = QStandardPaths::findExecutable("dbfdump");
    if (dbfdump.isEmpty()) GTEST_SKIP() << "not run: dbfdump is missing (scripts/setup.sh installs shapelib)";
    QTemporaryDir dir;
    const QString path = dir.filePath("Messung.dbf");
    TDbfTable::Create(path, tablelayouts::MeasurementFields());

    // A new seed each run, shown by SCOPED_TRACE with any failure so that run's kill moments can
    // be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    constexpr int Trials = 100;
    int posted = 0, unreadable = 0, lost = 0;
    // Every trial restarts the writer on the same file. The table grows across trials, and posted
    // carries the count expected so far.
    for (int trial = 0; trial < Trials; ++trial) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildTable, path);
        env.insert("TMPDIR", dir.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs this same test binary again with only the child test enabled.
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=RecordingChild.DISABLED_RecordsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(30000));
        // A random moment: after some records, then up to two milliseconds into the next.
        const int target = posted + 1 + int(random.bounded(40));
        QByteArray pending;
        while (posted < target) {
            ASSERT_TRUE(child.waitForReadyRead(60000)) << "the writer stopped reporting at " << posted;
            pending += child.readAllStandardOutput();
            qsizetype nl;
            // Only complete lines are parsed; a partial number waits in pending until its newline
            // arrives.
            while ((nl = pending.indexOf('\n')) >= 0) {
                bool ok = false;
                const int n = pending.left(nl).trimmed().toInt(&ok);
                if (ok) posted = n;
                pending.remove(0, nl + 1);
            }
        }
        // Waits up to 1999 µs, so the kill falls at some point inside the next interval.
        QThread::usleep(random.bounded(2000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        // What it reported in the meantime was posted as well.
        for (const QByteArray& line : (pending + child.readAllStandardOutput()).split('\n')) {
            bool ok = false;
            const int n = line.trimmed().toInt(&ok);
            if (ok) posted = std::max(posted, n);
        }

        // The engine: every record, numbered without a gap, with the values written.
        int engineCount = 0;
        try {
            TDbfTable t;
            t.Open(path, true);
            int expected = 1;
            // Record i must carry NUMMER i, DAUER 1 and SampleOf(i)'s O2 and CO, so a gap, a
            // repeat or a half-written record is caught.
            for (t.First(); !t.Eof(); t.Next(), ++expected) {
                const int n = t.FieldByName("NUMMER").AsInteger();
                if (n != expected || t.FieldByName("DAUER").AsInteger() != 1 ||
                    t.FieldByName("O2").AsFloat() != SampleOf(n).Values[chO2] ||
                    t.FieldByName("CO").AsFloat() != SampleOf(n).Values[chCO]) {
                    ADD_FAILURE() << "trial " << trial << ": record " << expected << " reads as number " << n;
                    break;
                }
            }
            engineCount = t.RecordCount();
        } catch (const DbfError& e) {
            ++unreadable;
            ADD_FAILURE() << "trial " << trial
                          << ": the engine cannot read the table: " << e.Message.toStdString();
        }
        // The independent reader.
        std::vector<int> numbers;
        QString why;
        if (!NumbersByDbfdump(dbfdump, path, numbers, why)) {
            ++unreadable;
            ADD_FAILURE() << "trial " << trial << ": dbfdump cannot read the table: " << why.toStdString();
        }
        for (int i = 0; i < int(numbers.size()); ++i)
            if (numbers[std::size_t(i)] != i + 1) {
                ADD_FAILURE() << "trial " << trial << ": dbfdump reads record " << i + 1 << " as "
                              << numbers[std::size_t(i)];
                break;
            }
        // A record counts as kept only when both readers see it, and every posted record beyond
        // that is lost. Raising posted to readable also counts records that were written but not
        // yet reported.
        const int readable = std::min(engineCount, int(numbers.size()));
        if (readable < posted) lost += posted - readable;
        posted = std::max(posted, readable);
    }
    std::printf("recording kill test: trials %d, unreadable files %d, lost records %d, records %d\n", Trials,
                unreadable, lost, posted);
    // RecordProperty puts the totals into gtest's XML report.
    RecordProperty("trials", Trials);
    RecordProperty("unreadable", unreadable);
    RecordProperty("lost", lost);
    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(lost, 0);
}

} // namespace
