// Interval recording of the table window: the one-second tick handler driven with chosen
// measurement sets, the records read back from the DBF file by a second reader.
#include "acquisition/core/Settings.h"
#include "acquisition/core/TableRecorder.h"
#include "acquisition/forms/TableWindow.h"
#include "platform/dbf/DbfTable.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace {

using TRecord = std::map<QString, QString>; // field name -> stored text

// The measurement fields of a table of `level` (1 to 4): the template's fields up to P,
// then QA, EINHEITTOX and BEZUGO2 one level each.
QList<TDbfFieldDef> LevelFields(int level) {
    return tablelayouts::MeasurementFields().mid(0, 14 + level);
}

// Closes every modal box that opens while it exists and keeps their texts.
class TBoxCloser {
public:
    TBoxCloser() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Texts << box->windowTitle() + u'|' + box->text();
                box->done(0);
            }
        });
        FTimer.start(5);
    }
    QStringList Texts;

private:
    QTimer FTimer;
};

enum IntervalEntry { i1s = 0, i2s = 1, i5s = 2, i1min = 5 };
enum MaxEntry { mNone = 0, m10 = 1, m100 = 2 };

class TableRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToInitial();
        MeasuredValues.Clear();
        PlacementIniName = Dir.filePath("KOVINWIN.INI");
    }
    void TearDown() override {
        delete Form.data();
        MeasuredValues.Clear();
        ResetSettingsToInitial();
    }

    QString MakeTable(const QList<TDbfFieldDef>& fields, const QList<int>& numbers = {}) {
        const QString path = Dir.filePath("Kessel.dbf");
        TDbfTable::Create(path, fields);
        TDbfTable t;
        t.Open(path);
        for (int n : numbers) {
            t.Append();
            t.FieldByName("NUMMER").SetAsInteger(n);
            t.Post();
        }
        return path;
    }
    QString MakeTable(int level, const QList<int>& numbers = {}) {
        return MakeTable(LevelFields(level), numbers);
    }

    // Opens the table in a new window and starts recording; the ticks are then driven by hand.
    void StartOn(const QString& path, int interval, int max = mNone) {
        Form = new TFormdaten(nullptr);
        Form->OpenTable(path);
        Form->EditIntervall->setCurrentIndex(interval);
        Form->EditMax->setCurrentIndex(max);
        Form->BtStart->click();
        ASSERT_TRUE(Form->FRecording);
        ASSERT_TRUE(Form->Timer1->isActive());
        Form->Timer1->stop();
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            Form->Timer1Timer();
    }
    QString Status() const { return Form->StatusPanels[1]->text(); }

    static void Set(int channel, double value) {
        MeasuredValues.Values[channel] = value;
        MeasuredValues.Present[channel] = true;
    }

    // Every record as a second reader of the file sees it.
    std::vector<TRecord> ReadBack(const QString& path) const {
        TDbfTable t;
        t.Open(path, true);
        std::vector<TRecord> rows;
        for (t.First(); !t.Eof(); t.Next()) {
            TRecord r;
            for (int i = 0; i < t.FieldCount(); ++i)
                r[t.Field(i)->Name()] = t.Field(i)->AsString();
            rows.push_back(r);
        }
        return rows;
    }

    // The file holds `count` records and the last one has these texts.
    void ExpectLast(const QString& path, size_t count, const TRecord& fields) const {
        const auto rows = ReadBack(path);
        ASSERT_EQ(rows.size(), count);
        for (const auto& [name, text] : fields)
            EXPECT_EQ(rows.back().at(name), text) << name.toStdString();
    }

    QTemporaryDir Dir;
    QPointer<TFormdaten> Form;
};

TEST(FormatTimeStamp, DigitsAndTheZeroValue) {
    EXPECT_EQ(FormatTimeStamp(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 999))), "05.03.2024 07:08:09");
    EXPECT_EQ(FormatTimeStamp(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 0))), "31.12.2023 23:59:00");
    EXPECT_EQ(FormatTimeStamp(QDateTime()), QString(16, u' '));
}

TEST_F(TableRecordingTest, OneSecondIntervalWritesEveryTick) {
    const QString path = MakeTable(4);
    StartOn(path, i1s);
    Set(chO2, 10.5);
    Set(chCO, 120);
    const QColor red = Form->Shape1->Color();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Tick();
    EXPECT_EQ(Status(), "1 s");
    EXPECT_NE(Form->Shape1->Color(), red); // the blink
    Set(chO2, 11.5);
    Tick();
    EXPECT_EQ(Status(), "1 s");
    EXPECT_EQ(Form->Shape1->Color(), red);
    Tick();

    const auto rows = ReadBack(path);
    ASSERT_EQ(rows.size(), 3u);
    const QStringList o2{"10.500", "11.500", "11.500"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("NUMMER"), QString::number(i + 1));
        EXPECT_EQ(rows[i].at("DAUER"), "1");
        EXPECT_EQ(rows[i].at("O2"), o2[int(i)]);
        EXPECT_EQ(rows[i].at("CO"), "120.000");
        EXPECT_EQ(rows[i].at("CO2"), "");
        const QDateTime stamp = QDateTime::fromString(rows[i].at("ZEIT"), "dd.MM.yyyy HH:mm:ss");
        ASSERT_TRUE(stamp.isValid()) << rows[i].at("ZEIT").toStdString();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(1));
    }
}

TEST_F(TableRecordingTest, OneMinuteIntervalAveragesItsSixtySamples) {
    const QString path = MakeTable(2);
    StartOn(path, i1min);
    for (int s = 1; s <= 59; ++s) {
        Set(chO2, s);      // 1 .. 60, average 30.5
        Set(chTG, 100.25); // constant
        Tick();
    }
    EXPECT_EQ(Status(), "59 s");
    EXPECT_TRUE(ReadBack(path).empty());
    Set(chO2, 60);
    Tick();
    EXPECT_EQ(Status(), "60 s");
    Tick();
    EXPECT_EQ(Status(), "1 s");

    ExpectLast(path, 1, {{"NUMMER", "1"}, {"DAUER", "60"}, {"O2", "30.500"}, {"TG", "100.250"}});
}

TEST_F(TableRecordingTest, NumberingContinuesAfterThePhysicallyLastRecord) {
    // The last record, not the highest number, decides.
    const QString path = MakeTable(1, {60, 57});
    StartOn(path, i1s);
    Tick(2);
    const auto rows = ReadBack(path);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].at("NUMMER"), "58");
    EXPECT_EQ(rows[3].at("NUMMER"), "59");
}

TEST_F(TableRecordingTest, ChannelAbsentInOneSampleLeavesOnlyItsFieldEmpty) {
    const QString path = MakeTable(4);
    StartOn(path, i5s);
    for (int s = 0; s < 5; ++s) {
        MeasuredValues.Clear();
        Set(chO2, 8);
        Set(chNOx, 40 + s);
        Set(chQA, 6);
        Set(chO2Ref, 3);
        if (s != 2) Set(chCO, 50);
        Tick();
    }
    // Channel 14 has no field: the reference O2 comes from the settings, and only when it is on.
    ExpectLast(
        path, 1,
        {{"DAUER", "5"}, {"O2", "8.000"}, {"NOX", "42.000"}, {"QA", "6.000"}, {"CO", ""}, {"BEZUGO2", ""}});
}

// With no analyser data at all the records still come; which unit and reference O2
// fields they carry depends on the level and the settings.
TEST_F(TableRecordingTest, NoDataRecordsByLevel) {
    struct Case {
        int Level;
        bool Mg;
        bool Reference;
        QString Unit;
        QString BezugO2;
    };
    const Case cases[] = {{1, true, true, "", ""},           {2, true, true, "", ""},
                          {3, false, true, "ppm", ""},       {3, true, false, "mg/m3", ""},
                          {4, true, true, "mg/m3", "5.500"}, {4, false, false, "ppm", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.Level << " mg " << c.Mg << " reference " << c.Reference);
        delete Form.data();
        ShowMg = c.Mg;
        O2Reference = c.Reference;
        O2ReferenceValue = 5.5;
        const QString path = MakeTable(c.Level);
        StartOn(path, i2s);
        EXPECT_EQ(Form->FTableLevel, c.Level);
        Tick(2);
        const auto rows = ReadBack(path);
        ASSERT_EQ(rows.size(), 1u);
        const TRecord& r = rows[0];
        EXPECT_EQ(r.at("NUMMER"), "1");
        EXPECT_EQ(r.at("DAUER"), "2");
        EXPECT_EQ(r.at("ZEIT").size(), 19);
        for (const char* channel :
             {"O2", "CO2", "CO", "NO", "NO2", "SO2", "NOX", "TL", "TG", "LAMBDA", "ETA", "P"})
            EXPECT_EQ(r.at(channel), "") << channel;
        EXPECT_EQ(r.count("EINHEITTOX") ? r.at("EINHEITTOX") : QString(), c.Unit);
        EXPECT_EQ(r.count("BEZUGO2") ? r.at("BEZUGO2") : QString(), c.BezugO2);
    }
}

TEST_F(TableRecordingTest, NurBetriebWritesOnlyIntervalsWithTheBurnerOn) {
    ActivityO2 = 20.0;
    struct Case {
        const char* Name;
        double O2;        // every sample
        bool Present;     // O2 present in the samples
        double OneSample; // the third sample's O2 (or the same)
        bool Written;
    };
    const Case cases[] = {{"at the limit", 20.0, true, 20.0, false},
                          {"above", 20.9, true, 20.9, false},
                          {"one sample below", 20.9, true, 19.99, true},
                          {"all below", 12.0, true, 12.0, true},
                          {"no data, O2 value 0", 0.0, false, 0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        delete Form.data();
        const QString path = MakeTable(1, {7});
        StartOn(path, i5s);
        Form->cbNurBetrieb->setChecked(true);
        for (int s = 0; s < 5; ++s) {
            MeasuredValues.Clear();
            MeasuredValues.Values[chO2] = s == 2 ? c.OneSample : c.O2;
            MeasuredValues.Present[chO2] = c.Present;
            Tick();
        }
        EXPECT_EQ(Status(), "5 s");
        Tick();
        EXPECT_EQ(Status(), "1 s"); // the count starts again either way
        const auto rows = ReadBack(path);
        ASSERT_EQ(rows.size(), c.Written ? 2u : 1u);
        EXPECT_EQ(Form->Recorder.RecordNo(), c.Written ? 8 : 7);
        if (c.Written) {
            EXPECT_EQ(rows[1].at("NUMMER"), "8");
        }
    }
}

TEST_F(TableRecordingTest, UntickedNurBetriebWritesWithTheBurnerOff) {
    const QString path = MakeTable(1);
    StartOn(path, i1s);
    Set(chO2, 20.9);
    Tick();
    EXPECT_EQ(ReadBack(path).size(), 1u);
}

TEST_F(TableRecordingTest, LimitAlreadyReachedStopsAtTheFirstTick) {
    const QString path = MakeTable(1, {3, 12});
    StartOn(path, i1s, m10);
    Tick();
    EXPECT_FALSE(Form->FRecording);
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Status(), "-");
    EXPECT_TRUE(Form->PanelInfo->isVisibleTo(Form));
    EXPECT_EQ(Form->PanelInfo->text(), "Maximale Datensatzzahl erreicht !");
    EXPECT_EQ(Form->BtStart->text(), "START");
    EXPECT_EQ(ReadBack(path).size(), 2u);
    // A click takes the notice away once recording is off.
    Form->PanelInfoClick();
    EXPECT_FALSE(Form->PanelInfo->isVisibleTo(Form));
}

TEST_F(TableRecordingTest, LimitReachedWhileRecordingStopsAtTheNextTick) {
    const QString path = MakeTable(1, {98});
    StartOn(path, i1s, m100);
    Tick(2);
    EXPECT_TRUE(Form->FRecording);
    ExpectLast(path, 3, {{"NUMMER", "100"}});
    Tick();
    EXPECT_FALSE(Form->FRecording);
    EXPECT_EQ(Form->PanelInfo->text(), "Maximale Datensatzzahl erreicht !");
    EXPECT_EQ(ReadBack(path).size(), 3u);
}

TEST_F(TableRecordingTest, StopInMidIntervalDropsItAndRestartBeginsAfresh) {
    const QString path = MakeTable(1);
    StartOn(path, i1min);
    Set(chO2, 5);
    Tick(45);
    Form->BtStart->click();
    EXPECT_FALSE(Form->FRecording);
    EXPECT_EQ(Status(), "-");
    EXPECT_EQ(Form->windowTitle(), "Kessel.dbf");
    EXPECT_TRUE(ReadBack(path).empty());

    Form->BtStart->click();
    Form->Timer1->stop();
    Tick(59);
    EXPECT_TRUE(ReadBack(path).empty());
    Tick();
    ExpectLast(path, 1, {{"DAUER", "60"}, {"NUMMER", "1"}});
}

// Numbering comes from the start: records that reach the table by other means do not move it.
TEST_F(TableRecordingTest, ForeignRecordsDoNotMoveTheNumbering) {
    const QString path = MakeTable(1);
    StartOn(path, i1s);
    Tick();
    Form->Table->Append();
    Form->Table->FieldByName("NUMMER").SetAsInteger(500);
    Form->Table->Post();
    Tick();
    ExpectLast(path, 3, {{"NUMMER", "2"}});
}

// A table with BezugO2 but without QA counts as level 4; a record with a QA value then
// cannot be written. The error comes once, the other ticks retry quietly.
TEST_F(TableRecordingTest, BezugO2WithoutQaFailsOnlyWhenQaIsPresent) {
    QList<TDbfFieldDef> fields = LevelFields(4);
    fields.removeIf([](const TDbfFieldDef& f) { return f.Name == u"QA"; });
    const QString path = MakeTable(fields, {1});
    StartOn(path, i1s);
    EXPECT_EQ(Form->FTableLevel, 4);
    EXPECT_EQ(Form->windowTitle(), "Kessel.dbf    Speichern aktiv  [1 s]");

    Set(chO2, 9);
    Tick(); // written: QA absent
    Set(chQA, 7.5);
    {
        TBoxCloser boxes;
        Tick(4);
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].startsWith("Fehler|")) << boxes.Texts[0].toStdString();
        EXPECT_TRUE(boxes.Texts[0].contains("QA")) << boxes.Texts[0].toStdString();
    }
    EXPECT_EQ(ReadBack(path).size(), 2u);
    EXPECT_EQ(Form->Recorder.RecordNo(), 2);
    EXPECT_EQ(Form->Table->State(), TDbfState::Browse);

    MeasuredValues.Present[chQA] = false;
    Tick(); // the retry of the kept interval succeeds: QA dropped out of it
    ExpectLast(path, 3, {{"NUMMER", "3"}, {"DAUER", "5"}});
}

// A full disk (here a file size limit) makes the post fail: the error comes once, the
// interval goes on and is written when the disk takes it again, numbered without a gap;
// the records posted before stay readable throughout.
TEST_F(TableRecordingTest, FailingPostIsRetriedAndLosesNothing) {
    const QString path = MakeTable(4);
    StartOn(path, i1s);
    Set(chO2, 4);
    Tick(2);
    ASSERT_EQ(ReadBack(path).size(), 2u);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    full.rlim_cur = rlim_t(QFileInfo(path).size());
    TBoxCloser boxes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    Tick(3);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(ReadBack(path).size(), 2u);
    EXPECT_EQ(Status(), "3 s");

    Tick();
    ExpectLast(path, 3, {{"NUMMER", "3"}, {"DAUER", "4"}, {"O2", "4.000"}});

    // After a success a new failure is reported again.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    Tick();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(boxes.Texts.size(), 2);
}

// The one test on the real timer: it runs only while recording and ticks once a second.
TEST_F(TableRecordingTest, TimerTicksWhileRecording) {
    const QString path = MakeTable(1);
    Form = new TFormdaten(nullptr);
    Form->OpenTable(path);
    EXPECT_FALSE(Form->Timer1->isActive());
    EXPECT_EQ(Form->Timer1->interval(), 1000);
    Form->EditIntervall->setCurrentIndex(i1s);
    Form->BtStart->click();
    EXPECT_TRUE(testutil::WaitFor([&] { return ReadBack(path).size() >= 1; }, 3000));
    Form->BtStart->click();
    EXPECT_FALSE(Form->Timer1->isActive());
}

} // namespace
