// The chart window and the profile manager on a real desktop, in German and English:
// everything fits the screen, the chart's axis captions stay apart, the profile grid
// shows every column without scrolling and the selected row's colour as a colour.
#include <gtest/gtest.h>

#include "acquisition/core/Settings.h"
#include "acquisition/forms/ChartPaintBox.h"
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/ProfileGridModel.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/reports/ChartData.h"
#include "acquisition/reports/ProfileTable.h"
#include "acquisition/reports/ReportCanvas.h"
#include "platform/dbf/DbfTable.h"
#include "platform/IniFile.h"
#include "tests/support/Desktop.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace desk = testutil::desktop;
using testutil::WaitFor;

namespace {

// A program folder with the shipped language files, the example profile and a
// measurement table whose values leave the profile's scales.
class ChartAndProfileFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk::Active());
        InitProgramPaths(Prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetFormVariables();
        ResetChartState();
        PlacementIniName = Prog.filePath("KOVINWIN.INI");
        OldCwd = QDir::currentPath();
        QDir::setCurrent(Prog.path());
        for (const char* name : {"Deu_Kovin.lng", "Eng_Kovin.lng"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KOVIN_SOURCE_DIR "/resources/program/") + name,
                                    Prog.filePath(QLatin1String(name))));
        IniFile(SettingsFileName()).WriteString("Main", "Languagefile", QLatin1String(GetParam()));
        writeProfiles();
        TablePath = Prog.filePath("Anlage.dbf");
        writeMeasurements();

        Main = std::make_unique<TFormMain>();
        FormMain = Main.get();
        Global = std::make_unique<TFormGlobal>();
        FormGlobal = Global.get();
        Main->LinkToolImages();
        Lang = std::make_unique<TFormlang>();
        Formlang = Lang.get();
        Lang->CommandLine.clear();
        Profiles = std::make_unique<TFormProfile>();
        FormProfile = Profiles.get();
        ReadSettings();
        Main->showMaximized();
        ASSERT_TRUE(desk::WaitForActive(Main.get()));
    }
    void TearDown() override {
        delete Chart.data();
        delete Table.data();
        ResetFormVariables();
        Profiles.reset();
        Lang.reset();
        Global.reset();
        Main.reset();
        QDir::setCurrent(OldCwd);
        ResetSettingsToInitial();
    }

    bool english() const { return QLatin1String(GetParam()).startsWith(u'E'); }
    QString shot(const char* what) const {
        return QStringLiteral("%1-%2").arg(QLatin1String(what), english() ? "en" : "de");
    }

    void writeProfiles() {
        const QString path = Prog.filePath("Profile.ADT");
        TDbfTable::Create(path, tablelayouts::ProfileFields());
        TDbfTable t;
        t.Open(path);
        for (const tablelayouts::ProfileRow& r : tablelayouts::StandardProfileRows()) {
            t.Append();
            t.FieldByName("Profil").SetAsString(QLatin1String(tablelayouts::StandardProfileName));
            t.FieldByName("Messwert").SetAsInteger(r.Messwert);
            t.FieldByName("Bezeichnung").SetAsString(QLatin1String(r.Bezeichnung));
            t.FieldByName("Von").SetAsFloat(r.Von);
            t.FieldByName("Bis").SetAsFloat(r.Bis);
            t.FieldByName("Einheit").SetAsString(r.Einheit);
            t.FieldByName("Farbe").SetAsInteger(r.Farbe);
            t.Post();
        }
    }
    // Thirty minutes of records: O2 climbs past its scale's top (25) and CO dips
    // below its bottom (0).
    void writeMeasurements() {
        TDbfTable::Create(TablePath, tablelayouts::MeasurementFields());
        TDbfTable t;
        t.Open(TablePath);
        for (int i = 0; i < 30; ++i) {
            t.Append();
            t.FieldByName("DAUER").SetAsInteger(60);
            t.FieldByName("O2").SetAsFloat(18 + (i < 15 ? i : 30 - i) * 0.6);
            t.FieldByName("CO2").SetAsFloat(5);
            t.FieldByName("CO").SetAsFloat(i % 10 < 5 ? 120 : -50);
            t.FieldByName("TG").SetAsFloat(150);
            t.FieldByName("EINHEITTOX").SetAsString("ppm");
            t.Post();
        }
    }

    QTemporaryDir Prog;
    QString OldCwd, TablePath;
    std::unique_ptr<TFormMain> Main;
    std::unique_ptr<TFormGlobal> Global;
    std::unique_ptr<TFormlang> Lang;
    std::unique_ptr<TFormProfile> Profiles;
    QPointer<TFormdaten> Table;
    QPointer<TFormDiagramm> Chart;
};

TEST_P(ChartAndProfileFit, ChartWindowFitsAndDrawsItsCurves) {
    Table = new TFormdaten(nullptr);
    TableWindow = Table;
    QMdiSubWindow* sub = Main->MdiArea->addSubWindow(Table);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    Table->show();
    Table->OpenTable(TablePath);
    // The table window settles first, as when a user opens it: a chart opened while
    // the table's own maximising is still pending swaps the two without end.
    ASSERT_TRUE(WaitFor([&] { return sub->isMaximized(); }));
    Table->BtDiagramm->click();
    ASSERT_TRUE(DiagramWindowOpen);
    Chart = DiagramWindow;
    ASSERT_TRUE(WaitFor([&] { return static_cast<QWidget*>(Chart->parentWidget())->isMaximized(); }));
    Chart->EditZeit->setCurrentIndex(1); // "30 min": the whole table on one page
    emit Chart->EditZeit->activated(1);
    ASSERT_TRUE(WaitFor([&] {
        const QImage& image = Chart->PaintBox->Image();
        return !image.isNull() && image.size() == Chart->PaintBox->size() && Chart->FAxesWidth == 120;
    }));
    EXPECT_EQ(Chart->EditProfil->currentText(), QStringLiteral("STANDARD"));
    EXPECT_EQ(Chart->windowTitle(), QStringLiteral("Diagram  Anlage.dbf"));
    // The chart fills the main window's workspace, and nothing of its bars is cut or
    // beyond the window.
    EXPECT_TRUE(Main->MdiArea->viewport()->rect().contains(Chart->parentWidget()->geometry()));
    const QStringList problems = desk::FitProblems(Chart);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();

    // The curves stay out of the bands above and below the plot, where the values
    // leave their scales.
    const QImage image = Chart->PaintBox->Image();
    const QColor o2 = ColorOf(0xFF0000), co = ColorOf(0x0000FF);
    for (int y = 0; y < 18; ++y)
        for (int x = 120; x < image.width(); ++x)
            ASSERT_NE(image.pixelColor(x, y), o2) << x << "," << y;
    for (int y = image.height() - 17; y < image.height(); ++y)
        for (int x = 120; x < image.width(); ++x)
            ASSERT_NE(image.pixelColor(x, y), co) << x << "," << y;
    EXPECT_FALSE(desk::Screenshot(shot("chart")).isEmpty());
}

TEST_P(ChartAndProfileFit, ProfileManagerShowsEveryColumnAndTheColourOfTheSelectedRow) {
    Profiles->show();
    ASSERT_TRUE(desk::WaitForActive(Profiles.get()));
    ASSERT_TRUE(WaitFor([&] { return Profiles->GridModel->rowCount() == 4; }));
    QTableView* grid = Profiles->dbGrid;
    EXPECT_EQ(Profiles->dbGrid->model()->headerData(TProfileGridModel::ColEinheit, Qt::Horizontal).toString(),
              english() ? QStringLiteral("Unit") : QStringLiteral("Einheit"));
    // The first row (O2) selected by a real click into its name.
    const QRect cell = grid->visualRect(Profiles->GridModel->index(0, TProfileGridModel::ColBezeichnung));
    ASSERT_TRUE(desk::Click(grid->viewport(), cell.center()));
    ASSERT_TRUE(WaitFor([&] { return grid->selectionModel()->isRowSelected(0, QModelIndex()); }));
    QCoreApplication::processEvents();

    const QStringList problems = desk::FitProblems(Profiles.get());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    const QHeaderView* header = grid->horizontalHeader();
    EXPECT_LE(header->sectionViewportPosition(TProfileGridModel::ColFarbe) +
                  header->sectionSize(TProfileGridModel::ColFarbe),
              grid->viewport()->width());

    // The colour cell of the selected row is the row's colour, not its number.
    const QImage shown = grid->viewport()->grab().toImage();
    const QRect swatch = grid->visualRect(Profiles->GridModel->index(0, TProfileGridModel::ColFarbe));
    const double scale = shown.devicePixelRatio();
    const QColor wanted = ProfileColor(0xFF0000);
    int colour = 0, total = 0;
    for (int y = swatch.top() + 3; y < swatch.bottom() - 2; ++y)
        for (int x = swatch.left() + 3; x < swatch.right() - 2; ++x) {
            ++total;
            if (shown.pixelColor(int(x * scale), int(y * scale)) == wanted) ++colour;
        }
    ASSERT_GT(total, 0);
    EXPECT_EQ(colour, total) << colour << " of " << total;
    EXPECT_FALSE(desk::Screenshot(shot("profiles")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, ChartAndProfileFit, ::testing::Values("Deu_Kovin.lng", "Eng_Kovin.lng"),
                         [](const auto& param) {
                             return std::string(param.param[0] == 'E' ? "English" : "German");
                         });

} // namespace
