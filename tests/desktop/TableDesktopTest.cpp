// A table opened as a user opens one: "Datentabelle", the name typed into the file
// dialog and Return, then one click on the new window's print button.
#include "tests/desktop/ProgramOnDesktop.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

namespace {

using namespace testutil::desktop;

class TableOnDesktop : public ProgramOnDesktop {};

TEST_F(TableOnDesktop, FirstClickAfterTheTypedFileNameReachesThePrintButton) {
    MakeTable(QStringLiteral("gleich.dbf"));
    ShowMain();

    bool typed = false;
    bool completionShown = false;
    testutil::AnswerNextModal(
        [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(WaitForActive(dialog));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(testutil::WaitFor([edit] { return edit->hasFocus(); }));
            ASSERT_TRUE(Type(QStringLiteral("gleich.dbf")));
            ASSERT_TRUE(testutil::WaitFor([edit] { return edit->text() == QLatin1String("gleich.dbf"); }));
            // The completion list of the name field, as a user sees it before Return.
            completionShown =
                testutil::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000);
            ASSERT_TRUE(Key(QStringLiteral("Return")));
            typed = true;
        },
        10000);
    ASSERT_TRUE(Click(FormMain->BtOpen));
    ASSERT_TRUE(testutil::WaitFor([] { return TableWindowOpen && TableWindow->isVisible(); }, 15000));
    EXPECT_TRUE(typed);
    ASSERT_TRUE(testutil::WaitFor([] { return TableWindow->Table->Active(); }));
    // Settled: maximised in the main window and the main window active again.
    ASSERT_TRUE(testutil::WaitFor([] {
        auto* sub = qobject_cast<QMdiSubWindow*>(TableWindow->parentWidget());
        return sub && sub->isMaximized() && FormMain->isActiveWindow();
    }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr)
        << "a popup outlived the file dialog: "
        << QApplication::activePopupWidget()->metaObject()->className();
    Screenshot(QStringLiteral("table-opened"));

    ASSERT_TRUE(Click(TableWindow->BtDruck));
    EXPECT_TRUE(testutil::WaitFor([] {
        return FormPrint->isVisible() && FormPrint->windowTitle().startsWith(QLatin1String("AUSGABE"));
    })) << "the first click after the file dialog was lost (completion list seen: "
        << completionShown << ")";
}

} // namespace
