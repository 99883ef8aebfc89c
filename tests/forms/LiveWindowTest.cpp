// The live value window inside the main window: one instance, maximised, its labels
// and the data-age bar, fed by hand and by the analyser simulator on a pty.
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "platform/UserRegistry.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture that gives every test a fresh main window and global form: program paths point into a
// temporary directory, settings and input state are reset, and the globals FormMain and FormGlobal
// point at the instances this fixture owns.
struct LiveWindow : ::testing::Test {
    QTemporaryDir prog;
    std::unique_ptr<TFormMain> main;
    std::unique_ptr<TFormGlobal> global;

    void SetUp() override {
        // The paths are set first, so that the settings reset and the forms built after it work
        // inside the temporary directory and not a shared one.
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetInputState();
        main = std::make_unique<TFormMain>();
        FormMain = main.get();
        global = std::make_unique<TFormGlobal>();
        FormGlobal = global.get();
        main->LinkToolImages();
        main->show();
    }
    void TearDown() override {
        // Each global is cleared before its form is destroyed, so code that reads it during
        // destruction finds null instead of a freed window.
        FormMain = nullptr;
        main.reset(); // its MDI area takes the live window along
        FormGlobal = nullptr;
        global.reset();
        // The live window goes down with the main window, so its open flag must already be false
        // here.
        EXPECT_FALSE(LiveFormOpen);
        ResetInputState();
    }
    // Returns the MDI frame around the live window. FormAktuell must be open because it is
    // dereferenced. The result is null if its parent is not a sub window.
    QMdiSubWindow* sub() const { return qobject_cast<QMdiSubWindow*>(FormAktuell->parentWidget()); }
};

TEST_F(LiveWindow, TwoClicksGiveOneMaximisedWindowThatKeepsItsState) {
    ASSERT_TRUE(main->BtAnzeige->isVisibleTo(main.get()));
    main->BtAnzeige->click();
    // A second click must reuse the open window, so the MDI area still holds exactly one sub
    // window.
    main->BtAnzeige->click();
    ASSERT_TRUE(LiveFormOpen);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    EXPECT_EQ(FormAktuell->windowTitle(), QStringLiteral("aktuelle Meßdaten"));
    ASSERT_NE(sub(), nullptr);
    EXPECT_TRUE(testutil::WaitFor([this] { return sub()->isMaximized(); }));
    // Restored by hand, it is maximised again when it becomes active once more.
    sub()->showNormal();
    // Clearing the active sub window and then setting it again makes the sub window activate a
    // second time, which is the event that is meant to maximise it again.
    main->MdiArea->setActiveSubWindow(nullptr);
    main->MdiArea->setActiveSubWindow(sub());
    EXPECT_TRUE(testutil::WaitFor([this] { return sub()->isMaximized(); }));
    // While the live window is open the diagram button is expected to stay disabled.
    EXPECT_FALSE(main->BtDiagramm->isEnabled());

    FormAktuell->BtClose->click();
    // The window frees itself once the event loop gets to it.
    ASSERT_TRUE(testutil::WaitFor([] {
        // Deferred deletes are flushed by hand on each poll because a plain event pump in the wait
        // loop need not deliver them, and the window's deleteLater would then never run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !LiveFormOpen;
    }));
    EXPECT_EQ(FormAktuell, nullptr);
    EXPECT_TRUE(testutil::WaitFor([this] { return main->MdiArea->subWindowList().isEmpty(); }));
    // Only the state is kept, under the key of the current user (found whatever its case).
    UserRegistry stored("Software\\HVL\\KOVIN\\Aktuell");
    // The stored state must read "2", and no Left position is written, so the geometry is not kept
    // between sessions.
    EXPECT_EQ(stored.ReadString("State"), "2");
    EXPECT_FALSE(stored.ValueExists("Left"));
    // Reopening after a close must again give a single sub window, which shows that the closed one
    // was fully removed.
    main->BtAnzeige->click();
    EXPECT_TRUE(LiveFormOpen);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
}

// The title bar of Windows' design: a system menu and a maximise button, no minimise.
TEST_F(LiveWindow, TitleBarHasASystemMenuAndAMaximiseButtonOnly) {
    // This opens the window through the startup helper and not the tool button, so the title-bar
    // flags are checked on the same path the application uses.
    ShowLiveValues();
    ASSERT_NE(sub(), nullptr);
    const Qt::WindowFlags flags = sub()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    ASSERT_NE(sub()->systemMenu(), nullptr);
    for (QAction* a : sub()->systemMenu()->actions()) {
        // Ampersands are removed so that mnemonic markers cannot split the text. Any entry
        // containing the fragment must be hidden, whatever language the menu uses.
        if (a->text().remove(u'&').contains(QLatin1String("inimi"))) {
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
        }
    }
}

// Full-sized figures where there is room; with less, every caption, figure and box
// shrinks alike and stays inside the window.
TEST_F(LiveWindow, FiguresFollowTheRoomThereIs) {
    // The main window is enlarged before opening, so the first layout has room for the full 64 px
    // figures in 400 px boxes with 32 px captions.
    main->resize(1600, 1000);
    ShowLiveValues();
    TFormAktuell* w = FormAktuell;
    ASSERT_TRUE(testutil::WaitFor([this] { return sub()->isMaximized(); }));
    EXPECT_EQ(w->LabelO2->font().pixelSize(), 64);
    EXPECT_EQ(w->LabelO2->width(), 400);
    EXPECT_EQ(w->LabelO2Text->font().pixelSize(), 32);
    // The main window's tool bar keeps it some 700 pixels wide at least.
    for (const QSize size : {QSize(1100, 620), QSize(760, 480), QSize(1600, 1000)}) {
        main->resize(size);
        ASSERT_TRUE(testutil::WaitFor([this, w] {
            QCoreApplication::processEvents();
            // The height check is strict, because the main window's own bars take space above the
            // MDI area.
            return w->width() <= main->width() && w->height() < main->height();
        })) << size.width()
            << ": main " << main->width() << "x" << main->height() << ", window " << w->width() << "x"
            << w->height();
        QCoreApplication::processEvents();
        // Scale is the figure box width over its full 400 px. For example, a 300 px box gives
        // 0.75, so the NOx figure must be 48 px and its caption 24 px, each within 1 px.
        const double scale = w->LabelO2->width() / 400.0;
        EXPECT_LE(scale, 1.0);
        for (QLabel* l : w->findChildren<QLabel*>()) {
            const QRect r(l->mapTo(w, QPoint(0, 0)), l->size());
            EXPECT_TRUE(w->rect().contains(r)) << l->objectName().toStdString() << " at " << size.width();
            // Besides fitting inside the window, every label's text must fit in its own contents
            // rect, so no caption is cut off at the smaller sizes.
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->objectName().toStdString() << " at " << size.width();
        }
        EXPECT_TRUE(w->rect().contains(QRect(w->Panel1->pos(), w->Panel1->size()))) << size.width();
        EXPECT_NEAR(w->LabelNox->font().pixelSize(), 64 * scale, 1.0);
        EXPECT_NEAR(w->LabelNoxText->font().pixelSize(), 32 * scale, 1.0);
    }
    EXPECT_EQ(w->LabelO2->width(), 400);
}

TEST_F(LiveWindow, LabelsShowTheSetAndDashesWhenItIsCleared) {
    main->resize(1600, 1000); // room for the full-sized figures
    ShowLiveValues();
    TFormAktuell* w = FormAktuell;
    // All nine value labels start as a dash, in a 64 px font, 400 px wide and right aligned.
    const QList<QLabel*> values = {w->labelTL, w->LabelTg,  w->LabelP,  w->Labeleta, w->Labellambda,
                                   w->LabelO2, w->LabelCo2, w->LabelCo, w->LabelNox};
    for (QLabel* l : values) {
        EXPECT_EQ(l->text(), "-");
        EXPECT_EQ(l->font().pixelSize(), 64);
        EXPECT_EQ(l->width(), 400);
        EXPECT_TRUE(l->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(w->LabelEtaText->font().pixelSize(), 32);
    EXPECT_EQ(w->LabelEtaText->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

    MeasuredValues.Clear();
    const std::pair<int, double> set[] = {{chTG, 123.6},   {chTL, 18.25}, {chP, -0.25},
                                          {chLambda, 1.5}, {chO2, 20.94}, {chCO2, 0.04},
                                          {chCO, 125},     {chNOx, 12},   {chQA, 7.24}};
    // Each channel gets both a value and its present flag. The check below expects to find both.
    for (const auto& [channel, value] : set) {
        MeasuredValues.Values[channel] = value;
        MeasuredValues.Present[channel] = true;
    }
    // The timer slot is called directly so the labels update at once, without waiting for the
    // timer. Values are rounded per channel: 123.6 shows as "124 °C", 1.5 as "1,50" and the QA
    // value 7.24 as "7,2 %".
    w->Timer1Timer();
    EXPECT_EQ(w->LabelTg->text(), QStringLiteral("124 °C"));
    EXPECT_EQ(w->LabelP->text(), "-0,25 hPa");
    EXPECT_EQ(w->Labellambda->text(), "1,50");
    EXPECT_EQ(w->Labeleta->text(), "7,2 %");
    EXPECT_EQ(w->LabelEtaText->text(), "Abgasverlust");
    EXPECT_EQ(w->LabelCo->text(), "125 ppm");
    // With ShowMg on, the CO and NOx figures keep their numbers and only change their unit from
    // ppm to mg/m³.
    ShowMg = true;
    w->Timer1Timer();
    EXPECT_EQ(w->LabelCo->text(), QStringLiteral("125 mg/m³"));
    EXPECT_EQ(w->LabelNox->text(), QStringLiteral("12 mg/m³"));

    // Once the set is cleared, every value label falls back to a dash while the eta caption stays
    // as it is.
    MeasuredValues.Clear();
    w->Timer1Timer();
    for (QLabel* l : values)
        EXPECT_EQ(l->text(), "-") << l->objectName().toStdString();
    EXPECT_EQ(w->LabelEtaText->text(), "Abgasverlust");
}

TEST_F(LiveWindow, BarShowsTheDataAgeUpToItsEnd) {
    ShowLiveValues();
    QProgressBar* bar = FormAktuell->Progressbar;
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1200);
    EXPECT_FALSE(bar->isTextVisible());
    // Pairs of age in ticks and expected bar value. 5000 clamps to the maximum of 1200, and the 37
    // that follows shows the bar drops again once the age falls.
    const std::pair<int, int> cases[] = {{0, 0}, {100, 100}, {1200, 1200}, {5000, 1200}, {37, 37}};
    for (const auto& [ticks, shown] : cases) {
        TicksSinceData = ticks;
        FormAktuell->Timer1Timer();
        EXPECT_EQ(bar->value(), shown) << ticks;
    }
}

TEST_F(LiveWindow, SimulatedAnalyserFillsTheWindowAndTheBarStopsAtTheClearingLimit) {
    testutil::PtyPair pty;
    ASSERT_TRUE(pty.StartAsCom(5));
    // The ini names port 5 and device type 8, matching the pty opened as COM 5 and the simulator
    // started with type 8.
    testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=8\r\n");
    QProcess sim;
    sim.start(KOVIN_BIN_DIR "/analyser-sim",
              {"--device", pty.Far(), "--type", "8", "--interval", "250", "--seed", "3"});
    ASSERT_TRUE(sim.waitForStarted());
    {
        testutil::ClickInNextModal("OK"); // a port that does not open fails the test, not hangs it
        TInputWindows inputWindows = CreateInputWindows(nullptr);
        TFormEingang& input = *inputWindows.Input;
        ASSERT_TRUE(input.Link().Pump().Serial()->Active());
        main->BtAnzeige->click();
        TFormAktuell* w = FormAktuell;
        // This waits up to 10 s for a real O2 reading with its unit, which shows that data has
        // crossed the pty from the simulator.
        ASSERT_TRUE(testutil::WaitFor([w] { return w->LabelO2->text().endsWith(" Vol%"); }, 10000));
        // Fresh data keeps the age near zero, so the bar stays under 20.
        EXPECT_LT(w->Progressbar->value(), 20);
        ASSERT_EQ(DataTimeoutTicks, 100);

        sim.terminate();
        sim.waitForFinished();
        // The bar's maximum is 1200, so stopping at exactly 100 shows that the age counter halts
        // at DataTimeoutTicks once the analyser falls silent.
        ASSERT_TRUE(testutil::WaitFor([w] { return w->Progressbar->value() == 100; }, 30000));
        EXPECT_TRUE(testutil::WaitFor([w] { return w->LabelO2->text() == "-"; }, 5000));
        // Two more ticks of the window: the age stays at the clearing limit.
        QSignalSpy ticks(w->Timer1, &QTimer::timeout);
        ASSERT_TRUE(testutil::WaitFor([&ticks] { return ticks.count() >= 2; }, 5000));
        EXPECT_EQ(w->Progressbar->value(), 100);
        // The port is left while the input windows still exist, before the scope ends and they are
        // destroyed.
        input.Link().LeavePort();
    }
}

} // namespace
