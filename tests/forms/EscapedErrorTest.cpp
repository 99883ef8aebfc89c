// An error that escapes a button's handler is shown in the error box, and the program
// goes on: the next click is handled as usual.
#include "acquisition/forms/KovinApplication.h"
#include "platform/dbf/DbfTable.h"
#include "platform/IniFile.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

TEST(EscapedError, ShownInTheErrorBoxAndTheProgramGoesOn) {
    ASSERT_NE(qobject_cast<TKovinApplication*>(qApp), nullptr);
    struct Case {
        std::function<void()> raise;
        QString shown;
    };
    const std::vector<Case> cases = {
        {[] { throw DbfError(QStringLiteral("messung.dbf: cannot write to the table")); },
         QStringLiteral("messung.dbf: cannot write to the table")},
        {[] { throw IniFileError(QStringLiteral("Kovin.ini cannot be written")); },
         QStringLiteral("Kovin.ini cannot be written")},
        {[] { (void)std::vector<int>(3).at(7); }, QString()}, // a range error: the library's text
    };
    for (const Case& c : cases) {
        QPushButton button(QStringLiteral("Start"));
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            if (++clicks == 1) c.raise();
        });
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

        auto box = testutil::ClickInNextModal(QStringLiteral("OK"));
        QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }));
        EXPECT_EQ(box->Title, QStringLiteral("Fehler"));
        if (!c.shown.isEmpty())
            EXPECT_EQ(box->Text, c.shown);
        else
            EXPECT_FALSE(box->Text.isEmpty());

        QTest::mouseClick(&button, Qt::LeftButton); // the program goes on
        EXPECT_EQ(clicks, 2);
    }
}

} // namespace
