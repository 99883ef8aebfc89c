// "Fenster" › "Nebeneinander" and "Überlappend" arrange the child windows inside the
// main window and leave the main window as it is; no placement larger than the screen
// is stored, and a stored one that is comes back fitted to the screen.
#include "tests/desktop/ProgramOnDesktop.h"

#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/FormDiagramm.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

namespace {

using namespace testutil::desktop;

class Tiling : public ProgramOnDesktop {
protected:
    static QString MainState() {
        const QRect f = FrameGeometry(FormMain);
        return QStringLiteral("main window %1,%2 %3x%4 maximised %5")
            .arg(f.x())
            .arg(f.y())
            .arg(f.width())
            .arg(f.height())
            .arg(FormMain->isMaximized());
    }
};

TEST_F(Tiling, TileAndCascadeLeaveTheMainWindowMaximisedAndStoreNothingLargerThanTheScreen) {
    ShowMain();
    OpenTableAndLiveValues();
    const QRect screen = FormMain->screen()->availableGeometry();
    const QRect before = FrameGeometry(FormMain);

    for (QAction* item : {FormMain->WindowTileItem, FormMain->WindowCascadeItem, FormMain->WindowTileItem}) {
        ChooseWindowMenuItem(item);
        // Arranged: no child maximised any more, each inside the client area.
        ASSERT_TRUE(testutil::WaitFor([] {
            for (QMdiSubWindow* w : FormMain->MdiArea->subWindowList())
                if (w->isMaximized() || !FormMain->MdiArea->viewport()->rect().intersects(w->geometry()))
                    return false;
            return true;
        })) << item->text().toStdString();
        testutil::Spin(300); // give a window manager's answer to a resize its time
        EXPECT_TRUE(FormMain->isMaximized()) << MainState().toStdString();
        EXPECT_EQ(FrameGeometry(FormMain), before) << MainState().toStdString();
        EXPECT_TRUE(FitProblems(FormMain).filter(QStringLiteral("FormMain:")).isEmpty())
            << FitProblems(FormMain).join(QLatin1Char('\n')).toStdString();
    }
    Screenshot(QStringLiteral("tiled"));

    // The program ends; every placement it stores fits the screen.
    testutil::ClickInNextModal(QStringLiteral("&Ja"));
    FormMain->close();
    ASSERT_TRUE(testutil::WaitFor([] { return !FormMain->isVisible(); }));
    const QString ini = testutil::ReadAll(PlacementIniName);
    ASSERT_FALSE(ini.isEmpty());
    int width = 0, height = 0;
    for (const QString& line : ini.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("Width="))) width = std::max(width, line.mid(6).toInt());
        if (line.startsWith(QLatin1String("Height="))) height = std::max(height, line.mid(7).toInt());
    }
    EXPECT_GT(width, 0) << ini.toStdString();
    EXPECT_LE(width, screen.width()) << ini.toStdString();
    EXPECT_LE(height, screen.height()) << ini.toStdString();
}

// "Überlappend" with the table, the chart and the live value window open: each child
// lies whole inside the client area, none needs the area's scroll bars, and every box
// of the live value window, its bottom bar included, shows (at scale 2 the live value
// window asked for more than the screen).
TEST_F(Tiling, CascadingKeepsEveryChildWholeInsideTheClientArea) {
    ShowMain();
    OpenTableAndLiveValues();
    ShowDiagramWindow();
    ASSERT_TRUE(testutil::WaitFor([] { return DiagramWindowOpen && DiagramWindow->isVisible(); }));
    ASSERT_EQ(FormMain->MdiArea->subWindowList().size(), 3);

    ChooseWindowMenuItem(FormMain->WindowCascadeItem);
    QMdiArea* area = FormMain->MdiArea;
    const auto problems = [area] {
        QStringList out;
        const QRect room = area->viewport()->rect();
        for (QMdiSubWindow* w : area->subWindowList()) {
            const QRect g = w->geometry();
            if (w->isMaximized() || !room.contains(g))
                out << QStringLiteral("%1: %2,%3 %4x%5 maximised %6 in %7x%8")
                           .arg(w->widget()->objectName())
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(w->isMaximized())
                           .arg(room.width())
                           .arg(room.height());
        }
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            out << QStringLiteral("the client area scrolls");
        // Every box and caption of the live value window and its bottom bar, where the
        // client area shows them.
        QList<QWidget*> parts = {FormAktuell->Panel1, FormAktuell->BtClose, FormAktuell->Progressbar};
        for (QLabel* l : FormAktuell->findChildren<QLabel*>())
            parts << l;
        for (QWidget* w : parts) {
            const QRect g(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            if (!w->isVisible() || !room.contains(g))
                out << QStringLiteral("%1: %2,%3 %4x%5 outside %6x%7")
                           .arg(w->objectName())
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(room.width())
                           .arg(room.height());
        }
        out << FitProblems(FormAktuell);
        return out;
    };
    EXPECT_TRUE(testutil::WaitFor([&] { return problems().isEmpty(); }))
        << problems().join(QLatin1Char('\n')).toStdString();
    Screenshot(QStringLiteral("cascaded"));
}

TEST_F(Tiling, AStoredPlacementLargerThanTheScreenIsFittedWhenRead) {
    IniFile(PlacementIniName)
        .WriteString(QStringLiteral("Main"), QStringLiteral("Left"), QStringLiteral("-20"));
    IniFile(PlacementIniName)
        .WriteString(QStringLiteral("Main"), QStringLiteral("Top"), QStringLiteral("10"));
    IniFile(PlacementIniName)
        .WriteString(QStringLiteral("Main"), QStringLiteral("Width"), QStringLiteral("2502"));
    IniFile(PlacementIniName)
        .WriteString(QStringLiteral("Main"), QStringLiteral("Height"), QStringLiteral("1132"));
    IniFile(PlacementIniName)
        .WriteString(QStringLiteral("Main"), QStringLiteral("State"), QStringLiteral("0"));
    FormMain->show();
    ASSERT_TRUE(WaitForActive(FormMain));
    ASSERT_TRUE(WaitForFrame(FormMain));
    const QRect screen = FormMain->screen()->availableGeometry();
    EXPECT_FALSE(FormMain->isMaximized());
    EXPECT_LE(FormMain->width(), screen.width());
    EXPECT_LE(FormMain->height(), screen.height());
    EXPECT_TRUE(testutil::WaitFor([] {
        return FitProblems(FormMain).filter(QStringLiteral("FormMain:")).isEmpty();
    })) << MainState().toStdString();
    Screenshot(QStringLiteral("restored-fitted"));
}

} // namespace
