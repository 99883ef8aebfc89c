// The input window on a managed desktop: Return in its lists, edits and log presses
// nothing, the window comes back where it stood, and it fits the screen.
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"

#include "tests/support/Desktop.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

namespace desktop = testutil::desktop;

inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

struct InputWindowDesktop : ::testing::Test {
    QTemporaryDir prog;
    testutil::PtyPair pty;
    std::unique_ptr<TFormGlobal> images; // the exit and help pictures, as in the program
    TInputWindows formWindows;

    void SetUp() override {
        ASSERT_TRUE(desktop::Active());
        ASSERT_TRUE(pty.StartAsCom(5));
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetInputState();
        testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=3\r\n");
        images = std::make_unique<TFormGlobal>(nullptr);
        FormGlobal = images.get();
        formWindows = CreateInputWindows(nullptr);
    }
    void TearDown() override {
        formWindows = {};
        FormGlobal = nullptr;
        images.reset();
    }
    void showAndWait() {
        formWindows.Input->show();
        ASSERT_TRUE(desktop::WaitForActive(formWindows.Input.get()));
        ASSERT_TRUE(desktop::WaitForFrame(formWindows.Input.get()));
    }
};

TEST_F(InputWindowDesktop, ReturnPressesNothing) {
    ASSERT_TRUE(formWindows.Input->Link().Pump().Serial()->Active());
    showAndWait();
    // No default button, and none that Qt would make one (the USB set-up came first).
    for (QPushButton* b : formWindows.Input->findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    }
    testutil::RawEnd analyser(pty.Far());
    ASSERT_EQ(analyser.ReceiveUntil(" "), " ");
    const int ports = formWindows.Input->EditComport->count();
    // Any box a pressed button would open is answered, and counted.
    auto box = testutil::ClickInNextModal("OK", 30000);
    int value = 100;
    for (QWidget* w : std::initializer_list<QWidget*>{
             formWindows.Input->EditComport, formWindows.Input->EditGeraet, formWindows.Input->EditBaudrate,
             formWindows.Input->Memo1, formWindows.Input->cbStop, formWindows.Input->cmbListVX2400}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->setFocus();
        ASSERT_TRUE(testutil::WaitFor([w] { return w->hasFocus(); }));
        ASSERT_TRUE(desktop::Key("Return"));
        // The line sent after the key shows that the key was handled and data still flows.
        ++value;
        analyser.Send("051G " + QByteArray::number(value) + " \r");
        ASSERT_TRUE(testutil::WaitFor([&] { return MeasuredValues.Values[chO2] == value; }))
            << MeasuredValues.Values[chO2];
        EXPECT_TRUE(formWindows.Input->isVisible());
        EXPECT_TRUE(formWindows.Input->Link().Pump().Serial()->Active());
        EXPECT_EQ(formWindows.Input->LabelStatus->text(), "RS232 OK");
        EXPECT_EQ(formWindows.Input->EditComport->count(), ports);
        EXPECT_EQ(formWindows.Input->EditComport->currentText(), "Com5");
        EXPECT_FALSE(formWindows.Input->cbStop->isChecked());
    }
    EXPECT_FALSE(box->Seen) << box->Text.toStdString();
    EXPECT_FALSE(analyser.Receive(200).contains("W904"));
}

TEST_F(InputWindowDesktop, ComesBackWhereItStoodAndFits) {
    QList<QRect> frames;
    QList<QPoint> frameTops;
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        showAndWait();
        // The window manager may still move it once after the frame appears.
        QRect last;
        ASSERT_TRUE(testutil::WaitFor([&] {
            const QRect now = desktop::FrameGeometry(formWindows.Input.get());
            const bool settled = now == last;
            last = now;
            testutil::Spin(50);
            return settled && now == desktop::FrameGeometry(formWindows.Input.get());
        }));
        // Where the user sees it: the client area on the X screen, and the frame.
        frames << QRect(desktop::NativePoint(formWindows.Input.get(), QPoint(0, 0)),
                        formWindows.Input->size());
        frameTops << desktop::FrameGeometry(formWindows.Input.get()).topLeft();
        if (showing == 1) {
            EXPECT_TRUE(desktop::FitProblems(formWindows.Input.get()).isEmpty())
                << desktop::FitProblems(formWindows.Input.get()).join('\n').toStdString();
            const QRect screen = formWindows.Input->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(desktop::FrameGeometry(formWindows.Input.get())))
                << desktop::Name().toStdString();
            EXPECT_LE((desktop::FrameGeometry(formWindows.Input.get()).center() - screen.center())
                          .manhattanLength(),
                      4);
            for (QWidget* w : std::initializer_list<QWidget*>{
                     formWindows.Input->BtExit, formWindows.Input->BtHilfe, formWindows.Input->cbStop,
                     formWindows.Input->BTSave, formWindows.Input->cmbListVX2400})
                EXPECT_TRUE(w->isVisible() && screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                    << w->objectName().toStdString();
            EXPECT_FALSE(desktop::Screenshot(QStringLiteral("input-window")).isEmpty());
        }
        formWindows.Input->close();
        ASSERT_TRUE(testutil::WaitFor([&] { return !formWindows.Input->isVisible(); }));
        testutil::Spin(100);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0], frames[2]);
    // Qt rounds the frame's half pixels at scale 2.
    EXPECT_LE((frameTops[0] - frameTops[2]).manhattanLength(), 1);
}

} // namespace
