// The chart opened by the table window's button while the table and the live value
// windows are tiled: it comes up maximised and draws its plot on the screen shortly
// after, every time, and the main window's caption names it.
#include "tests/desktop/ProgramOnDesktop.h"

#include "acquisition/forms/ChartPaintBox.h"
#include "acquisition/forms/FormDiagramm.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

using namespace testutil::desktop;

class ChartFromTable : public ProgramOnDesktop {
protected:
    // What the screen shows of the chart's surface: the share of white (the plot's
    // background) and whether the silver grid and the black frame are there. A surface
    // that was never drawn shows the window's grey only.
    struct Surface {
        double White = 0;
        bool Grid = false;
        bool Frame = false;
    };
    static Surface OnScreen(const TChartPaintBox* box) {
        Surface s;
        const QPoint origin = NativePoint(box, QPoint(0, 0));
        const QPoint end = NativePoint(box, QPoint(box->width(), box->height()));
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0)
                                .toImage()
                                .copy(QRect(origin, end - QPoint(1, 1)))
                                .convertToFormat(QImage::Format_RGB32);
        if (shot.isNull()) return s;
        const QRgb white = qRgb(255, 255, 255), silver = qRgb(192, 192, 192), black = qRgb(0, 0, 0);
        qint64 whites = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = line[x] | 0xFF000000u;
                whites += c == white;
                s.Grid = s.Grid || c == silver;
                s.Frame = s.Frame || c == black;
            }
        }
        s.White = double(whites) / (qint64(shot.width()) * shot.height());
        return s;
    }
};

TEST_F(ChartFromTable, OpensFromTheTiledTableWindowAndDrawsItsPlotEveryTime) {
    ShowMain();
    UseLanguage(true);
    TranslateForm(FormMain);
    OpenTableAndLiveValues();

    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        ChooseWindowMenuItem(FormMain->WindowTileItem);
        ASSERT_TRUE(testutil::WaitFor([] {
            for (QMdiSubWindow* w : FormMain->MdiArea->subWindowList())
                if (w->isMaximized()) return false;
            return FormMain->MdiArea->subWindowList().size() == 2;
        }));
        ASSERT_TRUE(Click(TableWindow->BtDiagramm));
        ASSERT_TRUE(testutil::WaitFor([] { return DiagramWindowOpen && DiagramWindow; }));
        QPointer<TFormDiagramm> chart = DiagramWindow;
        // Drawn on the screen by itself: the white plot takes most of the surface, with
        // its grid and frame. A chart whose redraw kept being put off by the other
        // windows showed grey until "Aktualisieren".
        Surface seen;
        const bool drawn = testutil::WaitFor(
            [&] {
                if (!chart || !chart->PaintBox->isVisible()) return false;
                seen = OnScreen(chart->PaintBox);
                return seen.White > 0.5 && seen.Grid && seen.Frame;
            },
            10000);
        if (!drawn) Screenshot(QStringLiteral("chart-empty-%1").arg(round));
        ASSERT_TRUE(drawn) << "white " << seen.White << " grid " << seen.Grid << " frame " << seen.Frame;
        ASSERT_TRUE(chart);
        auto* sub = qobject_cast<QMdiSubWindow*>(chart->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(FormMain->MdiArea->activeSubWindow(), sub);
        // It stays the maximised one: the table window does not take its place later.
        testutil::Spin(300);
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(FormMain->MdiArea->activeSubWindow(), sub);
        if (round == 1) Screenshot(QStringLiteral("chart-from-tiled-table"));

        // "Aktualisieren" keeps the chart the window the main caption names.
        ASSERT_TRUE(Click(chart->BtRefresh));
        ASSERT_TRUE(testutil::WaitFor([&] { return FormMain->windowTitle().contains(chart->windowTitle()); }))
            << FormMain->windowTitle().toStdString();
        EXPECT_FALSE(FormMain->windowTitle().contains(TableWindow->windowTitle()))
            << FormMain->windowTitle().toStdString();

        ASSERT_TRUE(Click(chart->Btclose));
        ASSERT_TRUE(testutil::WaitFor([&] { return !chart && !DiagramWindowOpen; }));
    }
}

} // namespace
