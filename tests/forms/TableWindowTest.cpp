// The table window on the offscreen platform: opening a table, the grid, the record
// navigation, the info panel, its life as an MDI child and its stored placement.
#include "acquisition/forms/TableWindow.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/TableGridModel.h"
#include "platform/dbf/DbfTable.h"
#include "platform/StrHolder.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testutil::ClickInNextModal;
using testutil::WaitFor;

namespace {

// Each test gets a fresh temporary directory, and the window is held through a QPointer, so a
// window that frees itself leaves a null pointer behind instead of a dangling one.
class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToInitial();
        MeasuredValues.Clear();
        // Stored window placements go into the test's own temporary directory, so each test starts
        // with no placement stored.
        PlacementIniName = Dir.filePath("KOVINWIN.INI");
    }
    // When the window has already freed itself, data() is null and the delete does nothing.
    void TearDown() override { delete Form.data(); }

    // A table of `level` in `folder` (made when missing) with records numbered 1 to `records`.
    QString MakeTable(int level, int records, const QString& folder = QString(),
                      const QString& name = "Kessel.dbf") {
        // An empty folder means the temporary directory itself. Otherwise the subfolder is made
        // first, and mkpath also succeeds when it already exists.
        const QString dir = folder.isEmpty() ? Dir.path() : Dir.filePath(folder);
        QDir().mkpath(dir);
        const QString path = dir + u'/' + name;
        // The first 14 + level template fields: level 1 takes 15 fields and level 4 takes 18.
        TDbfTable::Create(path, tablelayouts::MeasurementFields().mid(0, 14 + level));
        TDbfTable t;
        t.Open(path);
        for (int n = 1; n <= records; ++n) {
            t.Append();
            t.FieldByName("NUMMER").SetAsInteger(n);
            // The seconds are zero-padded to two digits, so record 2 gets "01.02.2024 10:00:02",
            // the exact text the grid test compares.
            t.FieldByName("ZEIT").SetAsString(QString("01.02.2024 10:00:%1").arg(n, 2, 10, QChar('0')));
            // Record n holds O2 = 20 + n/10, so record 2 holds 20.2, which the grid shows as
            // "20,2".
            t.FieldByName("O2").SetAsFloat(20 + n / 10.0);
            t.FieldByName("P").SetAsFloat(1.5);
            t.Post();
        }
        return path;
    }
    // The tester is attached before OpenTable so that the model changes made while the table loads
    // are checked as well. It is parented to the model, so it goes away with it.
    TFormdaten* Open(const QString& path) {
        Form = new TFormdaten(nullptr);
        // Every change of the grid's model keeps the item model rules (a breach aborts).
        new QAbstractItemModelTester(Form->GridModel, QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     Form->GridModel);
        Form->OpenTable(path);
        return Form;
    }
    // Returns the position of the field in the grid's fixed column list, or -1 when the list has
    // no such field.
    int Column(const QString& field) const {
        const QList<TGridColumn> c = TTableGridModel::Columns();
        for (int i = 0; i < c.size(); ++i)
            if (c[i].FieldName == field) return i;
        return -1;
    }
    QString Cell(int row, const QString& field) const {
        return Form->GridModel->index(row, Column(field)).data().toString();
    }
    // One character per button in the order first, prior, next, last; '1' means enabled. For
    // example, "0011" means the cursor stands on the first of several records.
    QString NavState() const {
        QString s;
        for (QToolButton* b : {Form->dbsBtnFirst, Form->dbSBtnPrior, Form->dbSBtnNext, Form->dbSBtnLast})
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    }

    QTemporaryDir Dir;
    QPointer<TFormdaten> Form;
};

TEST_F(TableWindowTest, OpenKeepsThePathsSpellingAndShowsTheLevel) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        delete Form.data();
        // A folder with a space and an umlaut checks that the path is kept exactly as spelled.
        const QString path = MakeTable(level, 0, "Müller Daten", QString("Kessel%1.dbf").arg(level));
        Open(path);
        EXPECT_TRUE(Form->Table->Active());
        EXPECT_EQ(Form->FFileName, path);
        // FPath is the folder with a trailing slash, and FTableName is the bare file name.
        EXPECT_EQ(Form->FPath, Dir.filePath("Müller Daten") + u'/');
        EXPECT_EQ(Form->FTableName, QString("Kessel%1.dbf").arg(level));
        EXPECT_EQ(Form->FTableLevel, level);
        EXPECT_EQ(Form->windowTitle(), QString("Tabelle Kessel%1.dbf [%1]").arg(level));
        EXPECT_TRUE(Form->BtStart->isEnabled());
    }
    // Recording and stopping change the caption for good.
    Form->BtStart->click();
    // The timer is stopped right after the start so that no real tick writes a record; from here
    // on the test alone decides when ticks happen.
    Form->Timer1->stop();
    EXPECT_EQ(Form->windowTitle(),
              "Kessel4.dbf    Speichern aktiv  []"); // no interval chosen before the show
    Form->BtStart->click();
    EXPECT_EQ(Form->windowTitle(), "Kessel4.dbf");
}

TEST_F(TableWindowTest, TableThatDoesNotOpenIsReportedAndCannotRecord) {
    // Two failing cases: a file that does not exist, and a file whose bytes are no table.
    testutil::WriteAll(Dir.filePath("kaputt.dbf"), "no table at all");
    for (const QString& name : {QString("fehlt.dbf"), QString("kaputt.dbf")}) {
        SCOPED_TRACE(name.toStdString());
        delete Form.data();
        // The box handler is armed before Open because the error box appears during OpenTable. The
        // handler closes it with OK and keeps its title and text.
        auto box = ClickInNextModal("OK");
        Open(Dir.filePath(name));
        EXPECT_TRUE(box->Seen);
        EXPECT_EQ(box->Title, "Fehler");
        EXPECT_EQ(box->Text, "Fehler beim Öffnen der Datei:");
        // After a failed open the caption still names the file and shows level 1, while start,
        // print and every navigation button stay off.
        EXPECT_EQ(Form->windowTitle(), "Tabelle " + name + " [1]");
        EXPECT_FALSE(Form->BtStart->isEnabled());
        EXPECT_FALSE(Form->BtDruck->isEnabled());
        EXPECT_EQ(NavState(), "0000");
    }
}

TEST_F(TableWindowTest, WindowComponentsAsDesigned) {
    Open(MakeTable(1, 0));
    EXPECT_EQ(Form->objectName(), "Formdaten");
    EXPECT_EQ(Form->size(), QSize(865, 480));
    EXPECT_EQ(Form->font().family(), "Arial");
    EXPECT_EQ(Form->font().pointSize(), 8);
    EXPECT_EQ(Form->Panel1->height(), 35);
    EXPECT_EQ(Form->PanelNav->width(), 34);
    EXPECT_EQ(Form->PanelInfo->size(), QSize(261, 59));
    EXPECT_FALSE(Form->PanelInfo->isVisibleTo(Form));
    EXPECT_EQ(Form->Btclose->toolTip(), "Fenster schließen");
    EXPECT_EQ(Form->BtHilfe->toolTip(), "Beschreibung");
    EXPECT_EQ(Form->BtDruck->toolTip(), "Tabelle drucken");
    EXPECT_EQ(Form->BtStart->toolTip(), "Datenspeicherung starten");
    EXPECT_EQ(Form->EditMax->currentText(), "-");
    EXPECT_EQ(Form->EditIntervall->count(), 10);
    EXPECT_EQ(Form->EditIntervall->itemText(9), "60 min");
    EXPECT_EQ(Form->T->Strings.size(), 13);
    // Before any interval is chosen, the recorder's interval is 60 seconds.
    EXPECT_EQ(Form->Recorder.IntervalSec(), 60);
    for (const char* name :
         {"Btclose",      "BtHilfe",      "Label1",     "EditIntervall", "Shape1",    "BtStart",
          "cbNurBetrieb", "Label2",       "EditMax",    "PanelNav",      "BtDruck",   "dbsBtnFirst",
          "dbSBtnPrior",  "dbSBtnNext",   "dbSBtnLast", "DBGrid",        "StatusBar", "PanelInfo",
          "Timer1",       "FormStorage1", "T"})
        EXPECT_NE(Form->findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(Form->RxSpeedButton1->toolTip(), "Import aus MiraNT-Dateien");
    EXPECT_EQ(Form->BtDiagramm->toolTip(), "Diagramm zeigen");

    // Started before its first show, no interval is selected: the 60 seconds stay.
    Form->BtStart->click();
    Form->Timer1->stop();
    EXPECT_EQ(Form->Recorder.IntervalSec(), 60);
    // The shape is red while recording and turns green, (0, 0x80, 0), once stopped.
    EXPECT_EQ(Form->Shape1->Color(), QColor(0xFF, 0, 0));
    EXPECT_EQ(Form->BtStart->text(), "STOP");
    EXPECT_EQ(Form->BtStart->toolTip(), "Datenspeicherung anhalten");
    EXPECT_EQ(Form->PanelInfo->text(), "Speichern aktiv");
    EXPECT_FALSE(Form->EditIntervall->isEnabled());
    EXPECT_FALSE(Form->EditMax->isEnabled());
    Form->BtStart->click();
    EXPECT_EQ(Form->Shape1->Color(), QColor(0, 0x80, 0));
    EXPECT_TRUE(Form->EditIntervall->isEnabled());
    EXPECT_FALSE(Form->PanelInfo->isVisibleTo(Form));
}

TEST_F(TableWindowTest, GridShowsTheFixedColumnsAndEditsOnlyWhileIdle) {
    const QString path = MakeTable(1, 2);
    Open(path);
    QTableView* grid = Form->DBGrid;
    ASSERT_EQ(Form->GridModel->columnCount(), 18);
    EXPECT_EQ(Form->GridModel->headerData(0, Qt::Horizontal).toString(), "Nr.");
    EXPECT_EQ(Form->GridModel->headerData(1, Qt::Horizontal).toString(), "ZEIT");
    EXPECT_EQ(Form->GridModel->headerData(16, Qt::Horizontal).toString(), "EinheitTox");
    // The whole time stamp fits its column in the grid's font (with the cell's margins);
    // the other columns keep their proportions to it.
    const int stamp = grid->fontMetrics().horizontalAdvance("01.02.2024 10:00:02");
    EXPECT_GE(grid->columnWidth(1), stamp + 8);
    EXPECT_GE(grid->columnWidth(1), 105);
    // Column 1 is designed at 105 pixels. If it comes out at 126, the scale is 1.2, and NUMMER is
    // then expected at 23 × 1.2 = 27.6, within one pixel.
    const double scale = grid->columnWidth(1) / 105.0;
    for (const auto& [field, width] : std::vector<std::pair<QString, int>>{
             {"NUMMER", 23}, {"NOX", 54}, {"QA", 57}, {"EinheitTox", 61}, {"BEZUGO2", 58}})
        EXPECT_NEAR(grid->columnWidth(Column(field)), width * scale, 1.0) << field.toStdString();
    EXPECT_TRUE(grid->horizontalHeader()->font().italic());

    ASSERT_EQ(Form->GridModel->rowCount(), 2);
    EXPECT_EQ(Cell(1, "NUMMER"), "2");
    EXPECT_EQ(Cell(1, "ZEIT"), "01.02.2024 10:00:02");
    // The grid shows a decimal comma with one place, while the file stores a dot with three places
    // ("19,5" is stored as "19.500").
    EXPECT_EQ(Cell(1, "O2"), "20,2");
    EXPECT_EQ(Cell(1, "P"), "1,5");
    EXPECT_EQ(Cell(1, "CO"), "");
    EXPECT_EQ(Cell(1, "QA"), ""); // a level-1 table has no such field
    EXPECT_FALSE(Form->GridModel->flags(Form->GridModel->index(0, Column("QA"))) & Qt::ItemIsEditable);

    const QModelIndex o2 = Form->GridModel->index(0, Column("O2"));
    EXPECT_TRUE(Form->GridModel->flags(o2) & Qt::ItemIsEditable);
    EXPECT_TRUE(Form->GridModel->setData(o2, "19,5"));
    EXPECT_EQ(Cell(0, "O2"), "19,5");
    {
        // A second reader of the file confirms that setData posted the value instead of leaving an
        // edit pending.
        TDbfTable reader;
        reader.Open(path, true);
        EXPECT_EQ(reader.FieldByName("O2").AsString(), "19.500");
    }
    // A value the field cannot take is refused with the engine's message.
    auto box = ClickInNextModal("OK");
    EXPECT_FALSE(Form->GridModel->setData(o2, "zwanzig"));
    EXPECT_TRUE(box->Seen);
    EXPECT_EQ(Cell(0, "O2"), "19,5");
    // After the refusal the table is back in Browse state, not stuck in an edit.
    EXPECT_EQ(Form->Table->State(), TDbfState::Browse);

    Form->EditIntervall->setCurrentIndex(0);
    Form->BtStart->click();
    Form->Timer1->stop();
    // While recording, the cells are read-only and setData refuses any value.
    EXPECT_FALSE(Form->GridModel->flags(o2) & Qt::ItemIsEditable);
    EXPECT_FALSE(Form->GridModel->setData(o2, "18"));
    // One tick at the 1 s interval appends record 3; the model grows by a row and the current
    // index moves to it.
    Form->Timer1Timer();
    EXPECT_EQ(Form->GridModel->rowCount(), 3);
    EXPECT_EQ(Cell(2, "NUMMER"), "3");
    EXPECT_EQ(grid->currentIndex().row(), 2); // the grid follows the new record
    Form->BtStart->click();
    EXPECT_TRUE(Form->GridModel->flags(o2) & Qt::ItemIsEditable);
}

TEST_F(TableWindowTest, NavigationButtonsFollowTheCursor) {
    Open(MakeTable(1, 0));
    EXPECT_EQ(NavState(), "0000"); // empty table
    delete Form.data();
    Open(MakeTable(1, 3));
    EXPECT_EQ(NavState(), "0011"); // on the first record
    Form->dbSBtnNext->click();
    EXPECT_EQ(Form->Table->RecNo(), 2);
    EXPECT_EQ(Form->DBGrid->currentIndex().row(), 1);
    EXPECT_EQ(NavState(), "1111");
    Form->dbSBtnLast->click();
    EXPECT_EQ(Form->Table->RecNo(), 3);
    EXPECT_EQ(NavState(), "1100");
    Form->dbSBtnPrior->click();
    EXPECT_EQ(Form->Table->RecNo(), 2);
    Form->dbsBtnFirst->click();
    EXPECT_EQ(Form->Table->RecNo(), 1);
    // Choosing a row in the grid moves the table.
    Form->DBGrid->setCurrentIndex(Form->GridModel->index(2, 3));
    EXPECT_EQ(Form->Table->RecNo(), 3);
    // A record being edited blocks every move.
    Form->Table->Edit();
    Form->Table->FieldByName("O2").SetAsFloat(1);
    EXPECT_EQ(NavState(), "0000");
    Form->Table->Post();
    EXPECT_EQ(NavState(), "1100");

    Form->BtStart->click();
    Form->Timer1->stop();
    EXPECT_EQ(NavState(), "0000");
    Form->BtStart->click();
    EXPECT_EQ(NavState(), "1100");
}

TEST_F(TableWindowTest, InfoPanelDragsWithinTheClientAreaAndCentresOnResize) {
    Open(MakeTable(1, 0));
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    Form->BtStart->click();
    Form->Timer1->stop();
    QLabel* panel = Form->PanelInfo;
    ASSERT_TRUE(panel->isVisible());

    const QPoint start = panel->pos();
    // On start the panel is centred across the outer frame width: x = (frame width − 261) / 2.
    EXPECT_EQ(start.x(), (Form->frameGeometry().width() - 261) / 2);
    // The press at (30, 20) inside the panel begins the drag, and each move shifts the panel by
    // the same offset as the mouse.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(Form->FDragging);
    QTest::mouseMove(panel, QPoint(30 + 60, 20 + 40));
    EXPECT_EQ(panel->pos(), start + QPoint(60, 40));
    QTest::mouseMove(panel, QPoint(3000, 3000));
    // The drag is held inside the client area. The furthest corner is (865 − 261 − 20, 480 − 59 −
    // 20) = (584, 401), and the nearest is (0, 0).
    EXPECT_EQ(panel->pos(), QPoint(865 - 261 - 20, 480 - 59 - 20));
    QTest::mouseMove(panel, QPoint(-3000, -3000));
    EXPECT_EQ(panel->pos(), QPoint(0, 0));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_FALSE(Form->FDragging);
    EXPECT_TRUE(panel->isVisible()); // a click does not hide it while recording

    // A resize centres it across the outer width and leaves its top.
    Form->resize(701, 480);
    EXPECT_TRUE(WaitFor([&] { return Form->width() == 701; }));
    // After the resize the panel's x is centred again, and its top stays at 0, where the last drag
    // left it.
    EXPECT_EQ(panel->pos(), QPoint((Form->frameGeometry().width() - 261) / 2, 0));

    Form->BtStart->click();
    Form->Btclose->click();
    // Btclose closes the window, which then frees itself. The wait runs pending events until the
    // QPointer turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form.isNull(); }));
}

TEST_F(TableWindowTest, MdiChildIsMaximisedOnActivationAndFreesItselfWhenClosed) {
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    // The flag follows TableWindow: assigning the new window sets it, and the window's freeing
    // clears it again.
    EXPECT_FALSE(TableWindowOpen);

    auto* w = new TFormdaten(nullptr);
    Form = w;
    TableWindow = w;
    EXPECT_TRUE(TableWindowOpen);
    QMdiSubWindow* sub = area.addSubWindow(w);
    w->show();
    // The table is opened after the window is shown in the area; the activation then maximises the
    // sub-window.
    w->OpenTable(MakeTable(2, 1));
    EXPECT_TRUE(WaitFor([&] { return sub->isMaximized(); }));
    EXPECT_EQ(sub->windowTitle(), "Tabelle Kessel.dbf [2]");
    // Once the window has been shown, the interval box holds "1 s", unlike a window started before
    // its first show.
    EXPECT_EQ(w->EditIntervall->currentText(), "1 s");

    QMdiSubWindow* other = area.addSubWindow(new QWidget);
    other->show();
    area.setActiveSubWindow(other);
    // The sub-window is restored while another one is active, so the reactivation below must
    // maximise it again.
    sub->showNormal();
    EXPECT_FALSE(sub->isMaximized());
    area.setActiveSubWindow(sub);
    EXPECT_TRUE(WaitFor([&] { return sub->isMaximized(); }));

    // The frame is tracked separately to prove that closing the child also removes its sub-window,
    // leaving only the other one.
    QPointer<QMdiSubWindow> frame = sub;
    w->Btclose->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form.isNull() && frame.isNull(); }));
    EXPECT_FALSE(TableWindowOpen);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(TableWindowTest, PlacementIsStoredButTheIntervalIsNot) {
    const QString path = MakeTable(1, 0);
    Open(path);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    EXPECT_EQ(Form->EditIntervall->currentText(), "1 s");
    const QRect placed(40, 50, 700, 400);
    Form->setGeometry(placed);
    EXPECT_TRUE(WaitFor([&] { return Form->geometry() == placed; }));
    // The interval change made just before closing must not survive the reopening, while the
    // geometry must.
    Form->EditIntervall->setCurrentIndex(5);
    Form->close();
    EXPECT_TRUE(WaitFor([&] { return Form.isNull(); }));
    EXPECT_FALSE(TableWindowOpen);

    Open(path);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    EXPECT_EQ(Form->geometry(), placed);
    EXPECT_EQ(Form->EditIntervall->currentText(), "1 s");
}

// The environment variable that hands the table's path to the child process. Without it, the child
// test skips itself.
constexpr const char* kChildTable = "KOVIN_TABLE_WINDOW_CHILD";
// The child's memory limit is the memory it already uses plus 1 GiB.
constexpr qint64 kChildHeadroom = qint64(1) << 30;

// The child of the test below: opens the table in a new window with no more memory
// than it uses plus a gigabyte, and prints the box it showed and the caption.
TEST(TableWindowChild, DISABLED_OpensUnderAMemoryLimit) {
    // The DISABLED_ prefix keeps this test out of normal runs; only the parent test below starts
    // it, with the variable set.
    const QString path = qEnvironmentVariable(kChildTable);
    if (path.isEmpty()) GTEST_SKIP() << "run by TableTooLargeForItsFileOrTheMemoryIsReportedByItsText";
    ResetSettingsToInitial();
    QTemporaryDir dir;
    PlacementIniName = dir.filePath("KOVINWIN.INI");
    auto* form = new TFormdaten(nullptr);
    auto box = ClickInNextModal("OK");
    {
        // The limit is scoped to OpenTable alone, so printing and deleting the window run without
        // it.
        testutil::ScopedMemoryLimit limit(kChildHeadroom);
        ASSERT_TRUE(limit.Active());
        form->OpenTable(path);
    }
    // The parent matches this exact text in the child's stdout. The flush makes sure the output
    // reaches the pipe before the process ends.
    std::printf("box: %s\ncaption: %s\n", box->Text.toUtf8().constData(),
                form->windowTitle().toUtf8().constData());
    std::fflush(stdout);
    delete form;
}

// A header that counts 4 294 967 295 records of 2 bytes in a sparse file of 8 GB, and
// one whose records the view can count but not hold in the memory left.
TEST_F(TableWindowTest, TableTooLargeForItsFileOrTheMemoryIsReportedByItsText) {
    struct Case {
        const char* Name;
        quint32 Records;
    };
    for (const Case& c :
         {Case{"more than a table holds", 4294967295u}, Case{"more than the memory holds", 1'000'000'000u}}) {
        SCOPED_TRACE(c.Name);
        // The memory case runs only where allocations throw under the limit; elsewhere only the
        // header case is checked.
        if (c.Records < 4294967295u && !testutil::ScopedMemoryLimit::AllocationsThrow()) continue;
        const QString path = Dir.filePath("Riesig.dbf");
        ASSERT_TRUE(testutil::WriteSparseTable(path, c.Records));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildTable, path);
        child.setProcessEnvironment(env);
        // The child's stderr goes straight to the parent's, and only stdout is read back for the
        // match.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test binary, filtered down to the disabled child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests",
                     "--gtest_filter=TableWindowChild.DISABLED_OpensUnderAMemoryLimit"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // Both cases must end in the same open error, with the caption falling back to level 1.
        EXPECT_TRUE(out.contains("box: Fehler beim Öffnen der Datei:\ncaption: Tabelle Riesig.dbf [1]\n"))
            << out.toStdString();
    }
}

} // namespace
