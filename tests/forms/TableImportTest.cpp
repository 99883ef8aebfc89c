// The import button of the table window: refused on a table that is not empty or that
// is recording, the import through the file dialog, and a failing import.
#include "acquisition/core/Settings.h"
#include "acquisition/forms/TableGridModel.h"
#include "acquisition/forms/TableWindow.h"
#include "platform/dbf/DbfTable.h"
#include "platform/gui/PlacementStore.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using testutil::AnswerNextModal;

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(KOVIN_TEST_DATA_DIR "/import/") + QLatin1String(name);
}

class TableImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettingsToInitial();
        MeasuredValues.Clear();
        PlacementIniName = Dir.filePath("KOVINWIN.INI");
    }
    void TearDown() override { delete Form.data(); }

    TFormdaten* Open(int records) {
        const QString path = Dir.filePath("KESSEL.DBF");
        TDbfTable::Create(path, tablelayouts::MeasurementFields());
        {
            TDbfTable t;
            t.Open(path);
            for (int n = 1; n <= records; ++n) {
                t.Append();
                t.FieldByName("NUMMER").SetAsInteger(n);
                t.Post();
            }
        }
        Form = new TFormdaten(nullptr);
        Form->show();
        Form->OpenTable(path);
        return Form;
    }
    // Chooses `file` in the import dialog; any box after it is answered with its button.
    std::shared_ptr<testutil::ModalAnswer> Choose(const QString& file,
                                                  std::shared_ptr<testutil::ModalAnswer>* after = nullptr) {
        return testutil::AnswerFileDialog(file, [=](QFileDialog*) {
            if (after) *after = testutil::ClickInNextModal("OK");
        });
    }

    QTemporaryDir Dir;
    QPointer<TFormdaten> Form;
};

TEST_F(TableImportTest, TableThatIsNotEmptyOrRecordingIsRefusedWithoutADialog) {
    const struct {
        const char* What;
        int Records;
        bool Recording;
    } cases[] = {{"one record", 1, false}, {"recording", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        delete Form.data();
        Open(c.Records);
        if (c.Recording) {
            Form->BtStart->click();
            Form->Timer1->stop(); // no record may come in between
            EXPECT_FALSE(Form->RxSpeedButton1->isEnabled());
        } else {
            EXPECT_TRUE(Form->RxSpeedButton1->isEnabled());
        }
        std::shared_ptr<testutil::ModalAnswer> next;
        auto box = AnswerNextModal([&](QWidget* w) {
            next = AnswerNextModal([](QWidget* d) { d->close(); }, 500); // a dialog that must not come
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->text() == "OK") b->click();
        });
        Form->ImportMiraNTTable();
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Title, "Fehler");
        EXPECT_EQ(box->Text, "Es kann nur in eine leere Tabelle importiert werden");
        EXPECT_FALSE(next->Seen); // it would have opened within the call
        EXPECT_EQ(Form->Table->RecordCount(), c.Records);
        if (c.Recording) Form->BtStart->click();
        testutil::CancelModalAnswers();
    }
}

TEST_F(TableImportTest, ImportFillsTheGridAndRemembersTheFile) {
    Open(0);
    auto dialog = Choose(Fixture("mira_rows.dbf"));
    Form->RxSpeedButton1->click();
    ASSERT_TRUE(dialog->Seen);
    EXPECT_EQ(Form->Table->RecordCount(), 5);
    EXPECT_EQ(Form->GridModel->rowCount(), 5);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Form->dbsBtnFirst->isEnabled()); // on the last imported record
    // The dialog's file name goes with the window's placement and comes back with the next.
    Form->close();
    ASSERT_TRUE(testutil::WaitFor([this] { return Form.isNull(); }));
    Form = new TFormdaten(nullptr);
    Form->show();
    EXPECT_EQ(Form->FormStorage1->ReadValue("OpenDialogMira.FileName"), Fixture("mira_rows.dbf"));
}

TEST_F(TableImportTest, FailingImportIsShownAndKeepsThePostedRows) {
    Open(0);
    std::shared_ptr<testutil::ModalAnswer> error;
    auto dialog = Choose(Fixture("mira_bad_date.dbf"), &error);
    Form->RxSpeedButton1->click();
    ASSERT_TRUE(dialog->Seen);
    ASSERT_TRUE(error && error->Seen);
    EXPECT_EQ(error->Title, "Fehler");
    EXPECT_TRUE(error->Text.contains("2004-02-30")) << error->Text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Form->Table->State(), TDbfState::Browse);
    EXPECT_EQ(Form->GridModel->rowCount(), 2);
    // Recording afterwards numbers on from the imported rows.
    Form->BtStart->click();
    EXPECT_EQ(Form->Recorder.RecordNo(), 2);
    Form->BtStart->click();
}

} // namespace
