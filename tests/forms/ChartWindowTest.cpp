// The chart window on the offscreen platform: opened from the main window and the
// table window, closed with the table; its profile list and stored choices; the redraw
// countdown and auto-refresh; a failing redraw; records appended while recording; and
// the printout through the report window into a PDF file.
#include "acquisition/core/Settings.h"
#include "acquisition/forms/ChartPaintBox.h"
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/reports/ChartData.h"
#include "platform/dbf/DbfTable.h"
#include "platform/IniFile.h"
#include "tests/support/FormVariable.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

using testutil::ClickInNextModal;
using testutil::WaitFor;

namespace {

struct ProfileRow {
    QString Profil;
    int Messwert;
    QString Bezeichnung;
    double Von, Bis;
    int Farbe;
};

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Pixels of `color` in the plot of a chart whose axes take `axes` pixels.
int pixelsOf(const QImage& image, int axes, QColor color) {
    int n = 0;
    for (int y = 21; y < image.height() - 20; ++y)
        for (int x = axes + 1; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) ++n;
    return n;
}

class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToInitial();
        ResetFormVariables();
        ResetChartState();
        ProgramDir = Dir.path() + u'/';
        // The table window keeps its placement in the user registry under the file's
        // name: a name of its own keeps this suite's placements from the other window tests.
        PlacementIniName = Dir.filePath("CHARTWIN.INI");
        WriteProfiles({{"B", 1, "O2", 0, 25, 0x0000FF},
                       {"A", 1, "O2", 0, 25, 0x0000FF},
                       {"A", 3, "CO", 0, 500, 0x008000},
                       {"", 1, "O2", 0, 25, 0},
                       {QStringLiteral("müller"), 1, "O2", 0, 25, 0}});
        TablePath = Dir.filePath("Anlage.dbf");
        WriteMeasurements(TablePath, {20.9, 10, 0});
    }
    void TearDown() override {
        delete Chart.data();
        delete Table.data();
        delete Print.data();
        ResetFormVariables();
        ResetSettingsToInitial();
    }

    void WriteProfiles(const QList<ProfileRow>& rows) {
        const QString path = Dir.filePath("Profile.ADT");
        TDbfTable::Create(path, tablelayouts::ProfileFields());
        TDbfTable t;
        t.Open(path);
        for (const ProfileRow& r : rows) {
            t.Append();
            t.FieldByName("Profil").SetAsString(r.Profil);
            t.FieldByName("Messwert").SetAsInteger(r.Messwert);
            t.FieldByName("Bezeichnung").SetAsString(r.Bezeichnung);
            t.FieldByName("Von").SetAsFloat(r.Von);
            t.FieldByName("Bis").SetAsFloat(r.Bis);
            t.FieldByName("Einheit").SetAsString("V%");
            t.FieldByName("Farbe").SetAsInteger(r.Farbe);
            t.Post();
        }
    }
    // A level-4 table of 60-second records with these O2 values.
    static void WriteMeasurements(const QString& path, const QList<double>& o2) {
        TDbfTable::Create(path, tablelayouts::MeasurementFields());
        TDbfTable t;
        t.Open(path);
        for (double v : o2) {
            t.Append();
            t.FieldByName("DAUER").SetAsInteger(60);
            t.FieldByName("O2").SetAsFloat(v);
            t.FieldByName("EINHEITTOX").SetAsString("ppm");
            t.Post();
        }
    }

    // A table window on TablePath, and its chart, both top-level.
    void OpenChart() {
        Table = new TFormdaten(nullptr);
        TableWindow = Table;
        Table->OpenTable(TablePath);
        Table->BtDiagramm->click();
        ASSERT_TRUE(DiagramWindowOpen);
        Chart = DiagramWindow;
        Chart->resize(651, 451);
        ASSERT_TRUE(WaitFor([&] { return Chart->isVisible(); }));
    }

    // Picks a profile and a time scale as the user does.
    void Choose(const QString& profile, int timeIndex) {
        Chart->EditProfil->setCurrentIndex(Chart->EditProfil->findText(profile));
        emit Chart->EditProfil->activated(Chart->EditProfil->currentIndex());
        Chart->EditZeit->setCurrentIndex(timeIndex);
        emit Chart->EditZeit->activated(timeIndex);
    }

    QTemporaryDir Dir;
    QString TablePath;
    QPointer<TFormdaten> Table;
    QPointer<TFormDiagramm> Chart;
    QPointer<TFormPrint> Print;
};

TEST_F(ChartWindowTest, OpensOnceFromTheMainWindowAndClosesWithTheTable) {
    TFormMain main;
    const testutil::FormVariable mainVariable(FormMain, &main);
    auto* table = new TFormdaten(nullptr);
    TableWindow = table;
    QMdiSubWindow* tableSub = main.MdiArea->addSubWindow(table);
    tableSub->setAttribute(Qt::WA_DeleteOnClose);
    main.show();
    table->show();
    table->OpenTable(TablePath);
    main.MdiArea->setActiveSubWindow(tableSub);
    main.UpdateMenuItems();
    ASSERT_TRUE(main.BtDiagramm->isVisible());
    ASSERT_TRUE(main.BtDiagramm->isEnabled());

    main.BtDiagramm->click();
    ASSERT_TRUE(DiagramWindowOpen);
    QPointer<TFormDiagramm> chart = DiagramWindow;
    EXPECT_EQ(chart->windowTitle(), "Diagram  Anlage.dbf");
    EXPECT_EQ(chart->FFileName, TablePath);
    EXPECT_EQ(chart->FPath, Dir.path() + u'/');
    EXPECT_TRUE(chart->Table->Active());
    EXPECT_TRUE(chart->Table->ReadOnly());
    EXPECT_EQ(main.MdiArea->subWindowList().size(), 2);
    // The chart is the active child now: the button waits for the table again.
    ASSERT_TRUE(WaitFor([&] { return main.MdiArea->activeSubWindow() == chart->parentWidget(); }));
    EXPECT_FALSE(main.BtDiagramm->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return static_cast<QWidget*>(chart->parentWidget())->isMaximized(); }));

    // The table window's button brings the same chart to the front.
    table->BtDiagramm->click();
    EXPECT_EQ(DiagramWindow, chart.data());
    EXPECT_EQ(main.MdiArea->subWindowList().size(), 2);

    tableSub->close();
    ASSERT_TRUE(WaitFor([&] { return chart.isNull(); }));
    EXPECT_FALSE(DiagramWindowOpen);
    EXPECT_FALSE(TableWindowOpen);
    EXPECT_TRUE(main.MdiArea->subWindowList().isEmpty());
}

TEST_F(ChartWindowTest, ProfileListAndTheStoredChoices) {
    OpenChart();
    EXPECT_EQ(Chart->size(), QSize(651, 451));
    QStringList names;
    for (int i = 0; i < Chart->EditProfil->count(); ++i)
        names << Chart->EditProfil->itemText(i);
    EXPECT_EQ(names, (QStringList{"A", "B", "MUELLER"}));
    // Nothing stored: "5 min" and the first profile; the page buttons wait for page 2.
    EXPECT_EQ(Chart->EditZeit->currentText(), "5 min");
    EXPECT_EQ(Chart->EditProfil->currentText(), "A");
    EXPECT_FALSE(Chart->cbAutorefresh->isChecked());
    EXPECT_FALSE(Chart->Btbegin->isEnabled());
    EXPECT_FALSE(Chart->BtLeft->isEnabled());
    EXPECT_EQ(Chart->EditSeite->maximum(), 99);

    Chart->BtRightClick();
    Chart->BtRightClick();
    EXPECT_EQ(Chart->EditSeite->value(), 3);
    EXPECT_TRUE(Chart->BtLeft->isEnabled());
    Chart->BtLeftClick();
    Chart->BtLeftClick();
    EXPECT_EQ(Chart->EditSeite->value(), 1);
    EXPECT_FALSE(Chart->Btbegin->isEnabled());
    Chart->EditSeite->setValue(7);
    EXPECT_TRUE(Chart->Btbegin->isEnabled());
    Choose("B", 3);
    EXPECT_EQ(Chart->EditSeite->value(), 1); // a new scale starts at page 1
    EXPECT_FALSE(Chart->BtLeft->isEnabled());

    Chart->close();
    ASSERT_TRUE(WaitFor([&] { return Chart.isNull(); }));
    EXPECT_FALSE(DiagramWindowOpen);
    EXPECT_EQ(IniFile(PlacementIniName).ReadString("Diagramm", "EditZeit.Tag", ""), "3");
    EXPECT_EQ(IniFile(PlacementIniName).ReadString("Diagramm", "EditProfil.Tag", ""), "1");

    Table->BtDiagramm->click();
    Chart = DiagramWindow;
    ASSERT_TRUE(WaitFor([&] { return Chart->isVisible(); }));
    EXPECT_EQ(Chart->EditZeit->currentText(), "2 h");
    EXPECT_EQ(Chart->EditProfil->currentText(), "B");

    // The stored profile is gone (deleted in the manager since): the chart falls back
    // to the first profile and draws its axis.
    delete Chart.data();
    IniFile(PlacementIniName).WriteString("Diagramm", "EditProfil.Tag", "5");
    Table->BtDiagramm->click();
    Chart = DiagramWindow;
    ASSERT_TRUE(WaitFor([&] { return Chart->isVisible(); }));
    EXPECT_EQ(Chart->EditProfil->currentText(), "A");
    Chart->BtRefreshClick();
    EXPECT_EQ(Chart->FAxesWidth, 60);
    Chart->close();
    ASSERT_TRUE(WaitFor([&] { return Chart.isNull(); }));
    EXPECT_EQ(IniFile(PlacementIniName).ReadString("Diagramm", "EditProfil.Tag", ""), "0");
}

TEST_F(ChartWindowTest, RedrawCountdownAndAutoRefresh) {
    OpenChart();
    // The first redraw comes by itself.
    ASSERT_TRUE(WaitFor([&] { return Chart->PaintBox->Image().size() == Chart->PaintBox->size(); }));
    Chart->Timer1->stop();
    Chart->FRedrawCountdown = 0;
    qint64 key = Chart->PaintBox->Image().cacheKey();
    const auto redrawn = [&] {
        const qint64 now = Chart->PaintBox->Image().cacheKey();
        const bool changed = now != key;
        key = now;
        return changed;
    };

    // A change of page asks for a redraw three ticks later.
    Chart->BtRightClick();
    EXPECT_EQ(Chart->FRedrawCountdown, 3);
    Chart->Timer1Timer();
    Chart->Timer1Timer();
    EXPECT_FALSE(redrawn());
    Chart->Timer1Timer();
    EXPECT_TRUE(redrawn());
    Chart->Timer1Timer();
    EXPECT_FALSE(redrawn());

    // A resize waits five ticks, and the surface asks when it has no image of its size.
    Chart->resize(700, 500);
    EXPECT_GE(Chart->FRedrawCountdown, 3);

    // Auto-refresh: one redraw every 51 ticks while ticked, the count kept meanwhile.
    Chart->FRedrawCountdown = 0;
    Chart->cbAutorefresh->setChecked(true);
    for (int i = 0; i < 50; ++i)
        Chart->Timer1Timer();
    EXPECT_FALSE(redrawn());
    Chart->Timer1Timer();
    EXPECT_TRUE(redrawn());
    EXPECT_EQ(Chart->FRefreshCountdown, 50);
    for (int i = 0; i < 20; ++i)
        Chart->Timer1Timer();
    Chart->cbAutorefresh->setChecked(false);
    for (int i = 0; i < 100; ++i)
        Chart->Timer1Timer();
    EXPECT_FALSE(redrawn());
    EXPECT_EQ(Chart->FRefreshCountdown, 30);
}

TEST_F(ChartWindowTest, FailingRedrawSaysSoOnceUntilOneSucceeds) {
    // A table without DAUER cannot be drawn; without a profile nothing is read from it.
    TDbfTable::Create(TablePath, {{"O2", 'N', 8, 2}});
    WriteProfiles({{"A", 1, "O2", 0, 25, 0x0000FF}});
    OpenChart();
    Chart->Timer1->stop();
    Choose("A", 1);

    bool deferred = false;
    auto box = testutil::AnswerNextModal([&](QWidget* w) {
        // The timer ticks on under the box: the redraw asked for meanwhile waits.
        Chart->FRedrawCountdown = 1;
        Chart->Timer1Timer();
        Chart->BtRefreshClick();
        deferred = Chart->FRedrawCountdown == 1;
        QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
    });
    Chart->BtRefreshClick();
    ASSERT_TRUE(box->Seen);
    EXPECT_TRUE(box->Text.contains("DAUER")) << box->Text.toStdString();
    EXPECT_TRUE(deferred);

    // Failing again says nothing; a redraw that works ends the silence.
    auto quiet = ClickInNextModal("OK", 300);
    Chart->BtRefreshClick();
    Chart->Timer1Timer();
    EXPECT_FALSE(quiet->Seen);
    testutil::CancelModalAnswers();
    Chart->EditProfil->setCurrentIndex(-1); // no profile: no curve, nothing to read
    Chart->BtRefreshClick();
    Chart->EditProfil->setCurrentIndex(0);
    auto again = ClickInNextModal("OK");
    Chart->BtRefreshClick();
    EXPECT_TRUE(again->Seen);
}

TEST_F(ChartWindowTest, RecordsAppendedWhileRecordingShowAtTheNextRedraw) {
    WriteMeasurements(TablePath, {});
    OpenChart();
    Chart->Timer1->stop();
    Choose("A", 0);
    Chart->BtRefreshClick();
    const QColor red(255, 0, 0);
    EXPECT_EQ(pixelsOf(Chart->PaintBox->Image(), Chart->FAxesWidth, red), 0);

    MeasuredValues.Clear();
    MeasuredValues.Values[chO2] = 12.5;
    MeasuredValues.Present[chO2] = true;
    Table->EditIntervall->setCurrentIndex(0); // 1 s
    Table->BtStartClick();
    ASSERT_TRUE(Table->FRecording);
    Table->Timer1->stop();
    for (int i = 0; i < 3; ++i)
        Table->Timer1Timer();
    Chart->BtRefreshClick();
    EXPECT_EQ(Chart->Table->RecordCount(), 3);
    const int three = pixelsOf(Chart->PaintBox->Image(), Chart->FAxesWidth, red);
    EXPECT_GT(three, 0);

    for (int i = 0; i < 30; ++i)
        Table->Timer1Timer();
    Chart->BtRefreshClick();
    EXPECT_EQ(Chart->Table->RecordCount(), 33);
    EXPECT_GT(pixelsOf(Chart->PaintBox->Image(), Chart->FAxesWidth, red), three * 5);
    Table->BtStartClick();
}

TEST_F(ChartWindowTest, PrintButtonPrintsThePageShown) {
    Print = new TFormPrint(nullptr);
    FormPrint = Print;
    OpenChart();
    Chart->Timer1->stop();
    Choose("B", 1);
    Chart->BtRefreshClick();
    Chart->BtPrint->click();
    ASSERT_TRUE(Print->isVisible());
    EXPECT_TRUE(Print->Engine.Landscape());
    ASSERT_EQ(Print->Engine.LastPage(), 0);
    const QStringList& page = Print->Engine.Page(0);
    EXPECT_TRUE(page.contains("T+Anlage.dbf"));
    EXPECT_TRUE(page.contains("T+min"));
    EXPECT_TRUE(page.contains("LL 183 900"));
    // The page as shown: "30 min", 15 divisions.
    EXPECT_EQ(TimeDivisions, 15);

    const QString pdf = Dir.filePath("chart.pdf");
    Print->Printer().setOutputFileName(pdf);
    Print->PrintPages(false, 1);
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    for (const char* word : {"Anlage.dbf", "O2", "V%", "25,00", "12,50", "min", "30"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    // As a picture: the red curve and the silver grid are on the page.
    run("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, Dir.filePath("chart")});
    const QImage img(Dir.filePath("chart.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), img.height()); // landscape
    int redPixels = 0, greyPixels = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++redPixels;
            if (qAbs(c.red() - 192) < 30 && c.red() == c.green() && c.green() == c.blue()) ++greyPixels;
        }
    EXPECT_GT(redPixels, 20);
    EXPECT_GT(greyPixels, 200);
}

} // namespace
