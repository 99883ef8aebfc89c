// The profile manager's grid model keeps the item model rules through everything the
// window does to its table: another profile picked, a row added, edited and deleted.
#include "acquisition/forms/ProfileGridModel.h"
#include "acquisition/forms/FormProfile.h"
#include "platform/dbf/DbfTable.h"

#include "tests/forms/ProfileSupport.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

struct ProfileGridModelRules : profiletest::ProgramFolder {};

TEST_F(ProfileGridModelRules, HoldThroughPicksAndRowChanges) {
    TFormProfile form;
    // A breach of the rules aborts the test binary.
    QAbstractItemModelTester tester(form.GridModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto pick = [&form](int index) {
        form.EditProfil->setCurrentIndex(index);
        emit form.EditProfil->activated(index);
    };
    ASSERT_EQ(form.GridModel->rowCount(), 11);
    form.dbSBtnLast->click();
    pick(2); // ZUG, one row
    ASSERT_EQ(form.GridModel->rowCount(), 1);

    auto entry = testutil::ClickInNextModal("Abbruch"); // cancelling keeps the posted row
    form.BtNeu->click();
    ASSERT_TRUE(entry->Seen);
    ASSERT_EQ(form.GridModel->rowCount(), 2);

    auto edit = testutil::ClickInNextModal("OK");
    form.Table->First();
    form.dbGridDblClick();
    EXPECT_TRUE(edit->Seen);
    EXPECT_EQ(form.GridModel->rowCount(), 2);

    form.Table->First();
    form.btDelete->click();
    EXPECT_EQ(form.GridModel->rowCount(), 1);
    pick(0);
    EXPECT_EQ(form.GridModel->rowCount(), 11);
}

} // namespace
