// The profile manager on a real profile table: names, profiles created and deleted,
// rows added and removed, navigation, the grid, and a second reader of the file.
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/ProfileGridModel.h"
#include "acquisition/reports/ProfileTable.h"
#include "platform/dbf/DbfTable.h"

#include "tests/forms/ProfileSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using profiletest::RawProfile;
using profiletest::RawRecords;

namespace {

struct ProfileManager : profiletest::ProgramFolder {
    std::unique_ptr<TFormProfile> form;
    void SetUp() override {
        ProgramFolder::SetUp();
        form = std::make_unique<TFormProfile>();
    }
    void TearDown() override { form.reset(); }
    // A pick of the user in the combo box.
    void pick(int index) {
        form->EditProfil->setCurrentIndex(index);
        emit form->EditProfil->activated(index);
    }
    QString cell(int row, int column) const { return form->GridModel->index(row, column).data().toString(); }
    // Types a name into the input box and confirms it.
    static std::shared_ptr<testutil::ModalAnswer> enterName(const QString& name,
                                                            std::function<void()> before = {}) {
        return testutil::AnswerNextModal([name, before](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(box, nullptr);
            if (before) before();
            box->setTextValue(name);
            box->accept();
        });
    }
};

TEST_F(ProfileManager, ListsTheNamesAndShowsEveryRowOfTheFirstProfile) {
    EXPECT_EQ(form->windowTitle(), "Profilverwaltung");
    EXPECT_EQ(form->Names, (QStringList{"ABGAS", "KESSEL", "ZUG"}));
    EXPECT_EQ(form->EditProfil->currentText(), "ABGAS");
    ASSERT_EQ(form->GridModel->rowCount(), 11);
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(cell(row, TProfileGridModel::ColMesswert), QString::number(row + 1));
    QStringList titles;
    for (int c = 0; c < form->GridModel->columnCount(); ++c)
        titles << form->GridModel->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Messwert", "Bezeichnung", "Von", "Bis", "Einheit", "Farbe"}));
    EXPECT_EQ(form->dbGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(form->dbGrid->selectionBehavior(), QAbstractItemView::SelectRows);

    // Picking by code runs no handler; the user's pick restricts the grid.
    form->EditProfil->setCurrentIndex(1);
    EXPECT_EQ(form->GridModel->rowCount(), 11);
    pick(1);
    ASSERT_EQ(form->GridModel->rowCount(), 3);
    // KESSEL in index order: O2 (0.4 to 21, shown without decimals), CO, and number 20.
    EXPECT_EQ(cell(0, TProfileGridModel::ColVon), "0");
    EXPECT_EQ(cell(0, TProfileGridModel::ColBis), "21");
    EXPECT_EQ(cell(1, TProfileGridModel::ColBezeichnung), "CO");
    EXPECT_EQ(cell(2, TProfileGridModel::ColMesswert), "20");
    // The colour cell is a swatch of the row's colour (0x0000FF is red).
    const QModelIndex swatch = form->GridModel->index(1, TProfileGridModel::ColFarbe);
    EXPECT_EQ(swatch.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(swatch.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));

    // Every showing starts with the first profile again.
    pick(2);
    EXPECT_EQ(form->GridModel->rowCount(), 1);
    form->show();
    EXPECT_EQ(form->EditProfil->currentText(), "ABGAS");
    EXPECT_EQ(form->GridModel->rowCount(), 11);
    // The columns are measured at the first showing.
    EXPECT_EQ(form->dbGrid->columnWidth(TProfileGridModel::ColBezeichnung), 121);
    EXPECT_EQ(form->dbGrid->columnWidth(TProfileGridModel::ColEinheit), 67);
    form->hide();
}

TEST_F(ProfileManager, NewNameIsUpperCasedAndADuplicateIsRefused) {
    const QByteArray before = bytes();
    auto first = enterName(QStringLiteral("müller"));
    form->BtProfNeu->click();
    ASSERT_TRUE(first->Seen);
    EXPECT_EQ(first->Title, "Neues Profil");
    EXPECT_EQ(first->Text, "Name");
    EXPECT_EQ(form->Names.last(), "MUELLER");
    EXPECT_EQ(form->EditProfil->currentText(), "MUELLER");
    EXPECT_EQ(form->GridModel->rowCount(), 0);
    EXPECT_EQ(bytes(), before); // a name exists only through its rows

    std::shared_ptr<testutil::ModalAnswer> refusal;
    auto second =
        enterName(QStringLiteral("Müller"), [&refusal] { refusal = testutil::ClickInNextModal("OK"); });
    form->BtProfNeu->click();
    ASSERT_TRUE(second->Seen);
    ASSERT_TRUE(refusal && refusal->Seen);
    EXPECT_EQ(refusal->Title, "Fehler");
    EXPECT_EQ(refusal->Text, "Profil MUELLER existiert schon");
    EXPECT_EQ(form->Names, (QStringList{"ABGAS", "KESSEL", "ZUG", "MUELLER"}));

    // A row appended under the new name: another reader of the file sees it.
    auto entry = testutil::ClickInNextModal("Abbruch"); // cancelling keeps the posted row
    form->BtNeu->click();
    ASSERT_TRUE(entry->Seen);
    EXPECT_EQ(form->GridModel->rowCount(), 1);
    TDbfTable reader;
    reader.Open(tablePath, true);
    reader.SetIndexFieldNames(QLatin1String(ProfileOrder));
    EXPECT_EQ(BuildProfileNameList(reader), (QStringList{"ABGAS", "KESSEL", "MUELLER", "ZUG"}));
}

TEST_F(ProfileManager, DeletingAProfileAsksAndLeavesTheOthersByteForByte) {
    pick(1); // KESSEL
    const QByteArray before = bytes();
    auto no = testutil::ClickInNextModal("&Nein");
    form->BtLoesch->click();
    ASSERT_TRUE(no->Seen);
    EXPECT_EQ(no->Text, QStringLiteral("Profil löschen \"KESSEL\"?")); // names the profile
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(form->Names.size(), 3);

    auto yes = testutil::ClickInNextModal("&Ja");
    form->BtLoesch->click();
    ASSERT_TRUE(yes->Seen);
    EXPECT_EQ(form->Names, (QStringList{"ABGAS", "ZUG"}));
    EXPECT_EQ(form->EditProfil->currentIndex(), -1);
    EXPECT_EQ(form->GridModel->rowCount(), 0);
    const QList<QByteArray> was = RawRecords(before), now = RawRecords(bytes());
    ASSERT_EQ(now.size(), was.size());
    int gone = 0;
    for (qsizetype i = 0; i < was.size(); ++i) {
        if (RawProfile(was[i]) == "KESSEL" && was[i][0] == ' ') {
            EXPECT_EQ(now[i][0], '*');
            EXPECT_EQ(now[i].mid(1), was[i].mid(1));
            ++gone;
        } else {
            EXPECT_EQ(now[i], was[i]) << "record " << i;
        }
    }
    EXPECT_EQ(gone, 3);

    // Now no profile is selected and the grid is empty: nothing is asked, nothing goes.
    const QByteArray after = bytes();
    auto unasked = testutil::ClickInNextModal("&Ja", 300);
    auto noEntry = testutil::ClickInNextModal("OK", 300);
    form->BtLoesch->click();
    form->BtEdit->click();
    form->btDelete->click();
    form->dbGridDblClick();
    EXPECT_FALSE(unasked->Seen);
    EXPECT_FALSE(noEntry->Seen);
    EXPECT_EQ(bytes(), after);
}

TEST_F(ProfileManager, RowsAreAddedEditedDeletedAndNavigated) {
    // Eleven rows of ABGAS: at the first row only "last" leads anywhere.
    EXPECT_EQ(form->Table->RecNo(), 1);
    EXPECT_FALSE(form->dbsBtnFirst->isEnabled());
    EXPECT_TRUE(form->dbSBtnLast->isEnabled());
    form->dbSBtnLast->click();
    EXPECT_EQ(form->Table->RecNo(), 11);
    EXPECT_EQ(form->dbGrid->currentIndex().row(), 10);
    EXPECT_TRUE(form->dbsBtnFirst->isEnabled());
    EXPECT_FALSE(form->dbSBtnLast->isEnabled());
    // A row chosen in the grid is the table's current row.
    form->dbGrid->setCurrentIndex(form->GridModel->index(4, 0));
    EXPECT_EQ(form->Table->FieldByName("Messwert").AsInteger(), 5);

    pick(2); // ZUG, one row: neither button leads anywhere
    EXPECT_FALSE(form->dbsBtnFirst->isEnabled());
    EXPECT_FALSE(form->dbSBtnLast->isEnabled());
    auto entry = testutil::AnswerNextModal([](QWidget* w) {
        auto* d = qobject_cast<TFormProfildialog*>(w);
        ASSERT_NE(d, nullptr);
        d->EditMesswert->setCurrentIndex(3);
        emit d->EditMesswert->activated(3);
        d->BtOk->click();
    });
    form->BtNeu->click();
    ASSERT_TRUE(entry->Seen);
    ASSERT_EQ(form->GridModel->rowCount(), 2);
    EXPECT_EQ(cell(0, TProfileGridModel::ColBezeichnung), "CO"); // ordered by measurement
    EXPECT_EQ(cell(0, TProfileGridModel::ColBis), "500");

    TDbfTable reader;
    reader.Open(tablePath, true);
    reader.SetIndexFieldNames(QLatin1String(ProfileOrder));
    RestrictToProfile(reader, "ZUG");
    ASSERT_EQ(reader.RecordCount(), 2);
    EXPECT_EQ(reader.FieldByName("Messwert").AsInteger(), 3);
    EXPECT_EQ(reader.FieldByName("Einheit").AsString(), "ppm");
    EXPECT_EQ(reader.FieldByName("Von").AsFloat(), 0.0);
    EXPECT_EQ(reader.FieldByName("Bis").AsFloat(), 500.0);

    // btDelete takes the current row at once, without a question.
    form->Table->First();
    auto unasked = testutil::ClickInNextModal("&Ja", 300);
    form->btDelete->click();
    EXPECT_FALSE(unasked->Seen);
    EXPECT_EQ(form->GridModel->rowCount(), 1);
    reader.First();
    EXPECT_EQ(reader.RecordCount(), 1);
    EXPECT_EQ(reader.FieldByName("Messwert").AsInteger(), 12);
}

TEST_F(ProfileManager, ColumnLayoutIsKeptForTheNextStart) {
    form->show();
    form->dbGrid->setColumnWidth(TProfileGridModel::ColVon, 77);
    form->hide();
    form.reset();
    TFormProfile again;
    again.show();
    EXPECT_TRUE(again.EditProfil->font().bold()); // its own font, given as the window shows
    EXPECT_EQ(again.dbGrid->columnWidth(TProfileGridModel::ColVon), 77);
    EXPECT_EQ(again.dbGrid->columnWidth(TProfileGridModel::ColBezeichnung), 121);
    again.hide();
}

TEST(ProfileManagerWithoutTable, ReportsTheFailedOpenAndEveryButtonDoesNothing) {
    QTemporaryDir prog;
    InitProgramPaths(prog.filePath("kovin"));
    ResetSettingsToInitial();
    auto error = testutil::ClickInNextModal("OK");
    TFormProfile form;
    ASSERT_TRUE(error->Seen);
    EXPECT_EQ(error->Title, "Fehler");
    EXPECT_TRUE(form.Names.isEmpty());
    EXPECT_EQ(form.EditProfil->count(), 0);
    auto anything = testutil::AnswerNextModal([](QWidget* w) { w->close(); }, 300);
    for (QToolButton* b : {form.BtProfNeu, form.BtLoesch, form.BtNeu, form.BtEdit, form.btDelete,
                           form.dbsBtnFirst, form.dbSBtnLast})
        b->click();
    form.dbGridDblClick();
    EXPECT_FALSE(anything->Seen);
    EXPECT_FALSE(QFile::exists(prog.filePath("Profile.ADT")));
}

} // namespace
