// Return as a user presses it on the desktop: it presses the focused button of every
// box with one button (and of the question boxes), and the configuration dialog's default
// button from an edit. The configuration dialog stands in the screen's centre in both
// languages.
#include "tests/desktop/ProgramOnDesktop.h"

#include "acquisition/forms/AboutBox.h"
#include "acquisition/forms/CurrencyEdit.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormKonfig.h"

#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace {

using namespace testutil::desktop;

class ReturnOnDesktop : public ProgramOnDesktop {
protected:
    // Runs `open` (which shows a modal box and returns its answer); once the box is
    // active, `prepare` runs and `keys` are pressed. True when the keys closed the box; a
    // box they left open is closed here.
    bool KeysClose(const std::function<bool()>& open, const QString& keys, bool* answer,
                   const std::function<void(QWidget*)>& prepare = {}) {
        bool closed = false;
        auto seen = testutil::AnswerNextModal(
            [&](QWidget* w) {
                QPointer<QWidget> box(w);
                EXPECT_TRUE(WaitForActive(w));
                if (prepare) prepare(w);
                EXPECT_TRUE(Key(keys));
                closed = testutil::WaitFor([box] { return !box || !box->isVisible(); });
                if (!closed && box) static_cast<QDialog*>(box.data())->reject();
            },
            10000);
        *answer = open();
        EXPECT_TRUE(seen->Seen);
        return closed;
    }
};

// The boxes as the program opens them with a message; true for those without a question.
bool AboutBox(const QString&) {
    ShowAboutBox();
    return true;
}
template <void (*Box)(const QString&)> bool Notice(const QString& msg) {
    Box(msg);
    return true;
}

TEST_F(ReturnOnDesktop, PressesTheFocusedButtonOfEveryBox) {
    ShowMain();
    const struct {
        const char* Name;
        bool (*Open)(const QString&);
        const char* Keys;
        bool Answer;
    } cases[] = {
        {"about box", AboutBox, "Return", true},
        {"own error box", Notice<ErrorDialog>, "Return", true},
        {"own information box", Notice<InfoDialog>, "Return", true},
        {"standard error box", Notice<ShowError>, "Return", true},
        {"standard information box", Notice<ShowInfo>, "Return", true},
        {"own question, Ja", QuestionDialog, "Return", true},
        {"own question, Nein", QuestionDialog, "Tab Return", false},
        {"standard question, Ja", AskYesNo, "Return", true},
        {"standard question, Nein", AskYesNo, "Tab Return", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString focused;
        bool answer = !c.Answer;
        EXPECT_TRUE(KeysClose([&] { return c.Open(QStringLiteral("Nachricht")); }, QLatin1String(c.Keys),
                              &answer,
                              [&](QWidget* box) {
                                  // The focus is on a button of the box, as it opens.
                                  EXPECT_TRUE(testutil::WaitFor([&] {
                                      auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
                                      if (b && b->window() == box) focused = b->text();
                                      return !focused.isEmpty();
                                  }));
                              }))
            << "focus on " << focused.toStdString();
        EXPECT_EQ(answer, c.Answer);
    }
}

TEST_F(ReturnOnDesktop, ConfigurationDialogIsCentredAndClosedByReturnInAnEdit) {
    ShowMain();
    for (const bool english : {false, true}) {
        const QString language = english ? QStringLiteral("en") : QStringLiteral("de");
        SCOPED_TRACE(language.toStdString());
        UseLanguage(english);
        QRect frame, screen;
        bool answer = false;
        EXPECT_TRUE(KeysClose(
            [] {
                ShowConfiguration();
                return true;
            },
            QStringLiteral("Return"), &answer,
            [&](QWidget* w) {
                auto* dialog = qobject_cast<TFormKonfig*>(w);
                ASSERT_NE(dialog, nullptr);
                EXPECT_TRUE(WaitForFrame(dialog));
                // The window manager may still move it once after the frame appears.
                testutil::WaitFor([&] {
                    const QRect before = FrameGeometry(dialog);
                    testutil::Spin(100);
                    return before == FrameGeometry(dialog);
                });
                frame = FrameGeometry(dialog);
                screen = dialog->screen()->availableGeometry();
                Screenshot(QStringLiteral("configuration-") + language);
                dialog->EditO2->setFocus();
                EXPECT_TRUE(testutil::WaitFor([dialog] { return dialog->EditO2->hasFocus(); }));
            }));
        const QPoint off = frame.center() - screen.center();
        EXPECT_LE(std::abs(off.x()), 4) << off.x() << ',' << off.y();
        EXPECT_LE(std::abs(off.y()), 20) << off.x() << ',' << off.y();
    }
}

} // namespace
