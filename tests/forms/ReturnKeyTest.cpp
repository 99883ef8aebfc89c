// Return in a dialog: the focused push button, else the default button where there is
// one, else nothing; Qt's own choice of a default (the first auto-default button, or the
// button that last had the focus) never comes in.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace {

TEST(ReturnKey, PressesTheFocusedButtonElseTheDefaultElseNothing) {
    // Focus and the button Return presses: 0 the edit, 1 and 2 the buttons, -1 none.
    struct Step {
        int Focus;
        int Pressed;
    };
    const struct {
        const char* Name;
        int Default;
        std::vector<Step> Steps;
    } cases[] = {
        // Without a default Qt presses the first button from the edit, and after the
        // second had the focus that one.
        {"no default", -1, {{0, -1}, {2, 2}, {0, -1}, {1, 1}, {0, -1}}},
        {"second is the default", 2, {{0, 2}, {1, 1}, {0, 2}, {2, 2}, {0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        QWidget* widgets[3] = {new QLineEdit(&dialog), new QPushButton(QStringLiteral("Erster"), &dialog),
                               new QPushButton(QStringLiteral("Zweiter"), &dialog)};
        int pressed = -1;
        for (int i = 0; i < 3; ++i) {
            column->addWidget(widgets[i]);
            if (auto* b = qobject_cast<QPushButton*>(widgets[i]))
                QObject::connect(b, &QPushButton::clicked, [&pressed, i] { pressed = i; });
        }
        if (c.Default > 0) static_cast<QPushButton*>(widgets[c.Default])->setDefault(true);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (const Step& s : c.Steps) {
            SCOPED_TRACE(s.Focus);
            widgets[s.Focus]->setFocus();
            ASSERT_TRUE(widgets[s.Focus]->hasFocus());
            pressed = -1;
            QTest::keyClick(widgets[s.Focus], Qt::Key_Return);
            EXPECT_EQ(pressed, s.Pressed);
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

} // namespace
