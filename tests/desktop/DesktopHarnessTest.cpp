// The desktop the window tests rely on: a managed, framed window, and a click and keys
// that arrive through the X server.
#include <gtest/gtest.h>

#include "tests/support/Desktop.h"
#include "tests/support/TestUtil.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Builds a small window with an edit and a button and drives it only through the desktop helpers,
// so a pass shows that the window manager framed and activated it and that pointer clicks and
// typed keys reach Qt.
TEST(Desktop, FramedWindowTakesARealClickAndTyping) {
    ASSERT_TRUE(testutil::desktop::Active());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    layout->addWidget(edit);
    layout->addWidget(button);
    int clicks = 0;
    // The counter must reach exactly one, so a click delivered twice or not at all fails the check
    // below.
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(testutil::desktop::WaitForActive(&window));
    ASSERT_TRUE(testutil::desktop::WaitForFrame(&window)) << "no window manager frame";
    EXPECT_TRUE(testutil::desktop::FitProblems(&window).isEmpty())
        << testutil::desktop::FitProblems(&window).join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(testutil::desktop::Click(button));
    EXPECT_TRUE(testutil::WaitFor([&] { return clicks == 1; }));
    // Typed keys go to the widget with focus, so the edit is clicked and its focus awaited before
    // any key is sent.
    ASSERT_TRUE(testutil::desktop::Click(edit));
    ASSERT_TRUE(testutil::WaitFor([&] { return edit->hasFocus(); }));
    ASSERT_TRUE(testutil::desktop::Type(QStringLiteral("abc")));
    EXPECT_TRUE(testutil::WaitFor([&] { return edit->text() == QLatin1String("abc"); }))
        << edit->text().toStdString();
    EXPECT_FALSE(testutil::desktop::Screenshot(QStringLiteral("harness")).isEmpty());
}

// A self-check of FitProblems: a 40 by 30 button with a long caption must give exactly one
// problem, and it must name that caption.
TEST(Desktop, FitProblemsNameACutCaptionAndAFrameBeyondTheScreen) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("A caption far too long for its button"), &window);
    button->setGeometry(0, 0, 40, 30);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(testutil::desktop::WaitForFrame(&window));
    const QStringList cut = testutil::desktop::FitProblems(&window);
    ASSERT_EQ(cut.size(), 1) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cut.first().contains(QLatin1String("far too long")));

    const QRect screen = window.screen()->availableGeometry();
    // Placing the window 50 pixels short of the screen's right edge leaves most of its 200-pixel
    // width past it; the wait lets the window manager carry out the move before FitProblems is
    // asked again.
    window.move(screen.right() - 50, screen.top() + 10);
    ASSERT_TRUE(testutil::WaitFor(
        [&] { return testutil::desktop::FrameGeometry(&window).right() > screen.right(); }));
    EXPECT_TRUE(testutil::desktop::FitProblems(&window)
                    .join(QLatin1Char('\n'))
                    .contains(QLatin1String("beyond the screen")));
}

} // namespace
