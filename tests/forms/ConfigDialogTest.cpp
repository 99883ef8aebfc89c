// The configuration dialog on the offscreen platform: refused while other windows are
// shown, the change test with its question, the settings file, and the folder chooser.
#include "acquisition/core/Settings.h"
#include "acquisition/forms/CurrencyEdit.h"
#include "acquisition/forms/DirectoryEdit.h"
#include "acquisition/forms/FormKonfig.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/TableWindow.h"
#include "platform/dbf/DbfTable.h"
#include "platform/IniFile.h"
#include "tests/support/FormVariable.h"
#include "tests/support/TestUtil.h"
#include "tools/maketables/TableLayouts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

using testutil::AnswerNextModal;
using testutil::ClickInNextModal;
using testutil::ReadAll;

namespace {

// Written by SetUp before each test in the file's own form, with CRLF line ends and decimal
// commas; FileUnchanged compares against the bytes and the modification time taken right after
// ReadSettings has loaded it.
const QByteArray HandWritten = "[Tabellen]\r\nDatenpfad=/srv/messungen/\r\nAktivO2=19,55\r\n"
                               "[Main]\r\nMG=0\r\nBEZUG=1\r\nBezugo2=3,25\r\nBONUS=0\r\n";

// Each test gets its own temporary program folder, so the settings file written and checked here
// belongs to that test alone.
class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitProgramPaths(Prog.filePath("kovin"));
        ResetSettingsToInitial();
        testutil::WriteAll(SettingsFileName(), HandWritten);
        ReadSettings();
        Before = ReadAll(SettingsFileName());
        BeforeTime = QFileInfo(SettingsFileName()).lastModified();
    }
    // Both the bytes and the modification time must match, so a rewrite with identical content
    // still counts as a change.
    bool FileUnchanged() const {
        return ReadAll(SettingsFileName()) == Before &&
               QFileInfo(SettingsFileName()).lastModified() == BeforeTime;
    }
    // Runs the dialog: `edit` works on it as a user would, then it is closed; a question
    // that follows is answered with `answer`.
    // `afterAnswer` runs just before the answer is clicked.
    std::shared_ptr<testutil::ModalAnswer> Run(std::function<void(TFormKonfig&)> edit, const QString& answer,
                                               bool closeBox = false,
                                               std::function<void()> afterAnswer = {}) {
        // The question's answer can only be armed once the dialog is up, inside the outer handler;
        // this shared slot lets Run hand that inner answer back after ShowConfiguration returns,
        // where a plain local would still be empty.
        auto question = std::make_shared<std::shared_ptr<testutil::ModalAnswer>>();
        // The handler edits the dialog, arms the answer to the question, then closes the dialog
        // through OKBtn or the close box, in that order, so the question is caught when closing
        // raises it.
        Dialog = AnswerNextModal([=](QWidget* w) {
            auto* d = qobject_cast<TFormKonfig*>(w);
            ASSERT_NE(d, nullptr);
            edit(*d);
            *question = AnswerNextModal([=](QWidget* q) {
                // Runs before the click, so a box that only the answer brings up, such as a failed
                // write, already has its own answer waiting.
                if (afterAnswer) afterAnswer();
                // Matches the text exactly, mnemonic ampersand included, and only among visible
                // buttons; with no match nothing is clicked.
                for (QAbstractButton* b : q->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->text() == answer) {
                        b->click();
                        return;
                    }
            });
            if (closeBox)
                d->close();
            else
                d->OKBtn->click();
        });
        ShowConfiguration();
        EXPECT_TRUE(Dialog->Seen);
        return *question;
    }
    // selectAll first so the typed keys replace the whole content; keyClicks sends real key
    // events, so the edit's own input handling runs.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir Prog;
    QByteArray Before;
    QDateTime BeforeTime;
    std::shared_ptr<testutil::ModalAnswer> Dialog;
};

TEST_F(ConfigDialogTest, OpeningAndClosingWithoutAChangeAsksAndWritesNothing) {
    QString shown, editing;
    auto question = Run(
        [&](TFormKonfig& d) {
            EXPECT_EQ(d.windowTitle(), "Programmkonfiguration");
            EXPECT_EQ(d.EditDatendir->Text(), "/srv/messungen/");
            // Shown with one decimal, edited with every digit, kept exactly.
            shown = d.EditO2->text();
            // The focus events are sent by hand so the edit switches to its editing form and back:
            // 19.55 shows as "19,6 Vol %", edits as "19,55", and the stored value keeps both
            // decimals.
            d.EditO2->setFocus();
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(d.EditO2, &in);
            editing = d.EditO2->text();
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(d.EditO2, &out);
        },
        "&Ja");
    EXPECT_EQ(shown, "19,6 Vol %");
    EXPECT_EQ(editing, "19,55");
    // "&Ja" was armed, but with nothing changed no question comes and nothing is written.
    EXPECT_FALSE(question->Seen);
    EXPECT_EQ(ActivityO2, 19.55);
    EXPECT_EQ(O2ReferenceValue, 3.25);
    EXPECT_TRUE(FileUnchanged());
}

// Each case changes one setting only; even dropping the folder's trailing slash or typing the
// reference value with a dot must raise the question.
TEST_F(ConfigDialogTest, EachChangeIsSeenAndNeinKeepsTheOldSettings) {
    const struct {
        const char* What;
        std::function<void(TFormKonfig&)> Edit;
    } cases[] = {
        {"O2 limit", [](TFormKonfig& d) { Type(d.EditO2, "19,5"); }},
        {"folder without its slash", [](TFormKonfig& d) { Type(d.EditDatendir->Edit, "/srv/messungen"); }},
        {"mg", [](TFormKonfig& d) { d.CB_mg->click(); }},
        {"reference", [](TFormKonfig& d) { d.CBBezug->click(); }},
        {"reference value", [](TFormKonfig& d) { Type(d.EditBezugO2, "3.3"); }},
        {"bonus", [](TFormKonfig& d) { d.CBbonus->click(); }},
    };
    // After "&Nein" neither the values nor the file change, so every case starts from the same
    // hand-written settings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto question = Run(c.Edit, "&Nein");
        ASSERT_TRUE(question->Seen);
        EXPECT_EQ(question->Text, "Neue Einstellungen speichern ?");
        EXPECT_EQ(ActivityO2, 19.55);
        EXPECT_EQ(DataPath, "/srv/messungen/");
        EXPECT_FALSE(ShowMg);
        EXPECT_TRUE(O2Reference);
        EXPECT_EQ(O2ReferenceValue, 3.25);
        EXPECT_FALSE(BonusAllowed);
        EXPECT_TRUE(FileUnchanged());
    }
}

TEST_F(ConfigDialogTest, JaStoresEveryValueAndWritesTheFile) {
    const QString folder = Prog.filePath("Neue Daten");
    auto question = Run(
        [&](TFormKonfig& d) {
            Type(d.EditO2, "12.5 Vol %");
            Type(d.EditBezugO2, "4,75");
            Type(d.EditDatendir->Edit, folder);
            d.CB_mg->click();
            d.CBBezug->click();
            d.CBbonus->click();
        },
        "&Ja", true); // the close box asks as well
    ASSERT_TRUE(question->Seen);
    EXPECT_EQ(ActivityO2, 12.5);
    EXPECT_EQ(O2ReferenceValue, 4.75);
    // A slash is appended to the chosen folder.
    EXPECT_EQ(DataPath, folder + "/");
    EXPECT_TRUE(ShowMg);
    EXPECT_FALSE(O2Reference);
    EXPECT_TRUE(BonusAllowed);
    const IniFile ini(SettingsFileName());
    EXPECT_EQ(ini.ReadString("Tabellen", "AktivO2", ""), "12,5");
    EXPECT_EQ(ini.ReadString("Tabellen", "Datenpfad", ""), folder + "/");
    // 4.75 is kept exactly in memory but written with one decimal as "4,8".
    EXPECT_EQ(ini.ReadString("Main", "BezugO2", ""), "4,8"); // written with one decimal
    EXPECT_EQ(ini.ReadString("Main", "MG", ""), "1");
    EXPECT_EQ(ini.ReadString("Main", "Bezug", ""), "0");
    EXPECT_EQ(ini.ReadString("Main", "BONUS", ""), "1");
}

TEST_F(ConfigDialogTest, SettingsFileThatCannotBeWrittenIsReportedAndTheValuesStay) {
    QTemporaryDir locked;
    // root ignores file permissions, so a path under /proc, where nothing can be created, is used
    // instead.
    if (geteuid() == 0) {
        // root writes anyway; a program folder on a read-only file system stands in.
        InitProgramPaths("/proc/kovin-config-test/kovin");
    } else {
        InitProgramPaths(locked.filePath("kovin"));
        testutil::WriteAll(SettingsFileName(), HandWritten);
        // The file is made read-only and its folder loses write permission, so the file can
        // neither be rewritten nor created anew.
        QFile::setPermissions(SettingsFileName(), QFileDevice::ReadOwner);
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    std::shared_ptr<testutil::ModalAnswer> error;
    auto question = Run([&](TFormKonfig& d) { d.CBbonus->click(); }, "&Ja", false,
                        [&] { error = ClickInNextModal("OK"); });
    ASSERT_TRUE(question->Seen);
    ASSERT_TRUE(error && error->Seen);
    EXPECT_EQ(error->Title, "Fehler");
    EXPECT_TRUE(error->Text.contains("Kovin.ini")) << error->Text.toStdString();
    // The failed write leaves the chosen value in effect in memory.
    EXPECT_TRUE(BonusAllowed);
    // Write permission comes back so the temporary folder can be removed.
    QFile::setPermissions(locked.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ConfigDialogTest, RefusedWhileAnotherWindowIsShown) {
    TFormMain main;
    const testutil::FormVariable mainVariable(FormMain, &main);
    const QString table = Prog.filePath("KESSEL.DBF");
    TDbfTable::Create(table, tablelayouts::MeasurementFields());
    main.show();
    auto* tableWindow = new TFormdaten(nullptr);
    QMdiSubWindow* sub = main.MdiArea->addSubWindow(tableWindow);
    tableWindow->OpenTable(table);
    sub->show();
    // Minimised, the table window still counts as open.
    sub->showMinimized(); // still open

    QWidget live; // any other window of the program, such as the live values
    live.setObjectName("FormMesswerte");

    const struct {
        const char* What;
        std::function<void()> Open, Close;
    } cases[] = {
        {"table window", [] {}, [&] { sub->hide(); }},
        {"other window", [&] { live.show(); }, [&] { live.hide(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Open();
        // Armed before trigger, because the information box is modal and trigger does not return
        // while it is open.
        auto info = ClickInNextModal("OK");
        main.MnKonfig->trigger();
        EXPECT_EQ(info->Title, "Informationen");
        EXPECT_EQ(info->Text, "Bitte schliessen Sie zuerst alle geöffneten Unterfenster!");
        EXPECT_TRUE(FileUnchanged());
        c.Close();
    }
    // Hidden forms, forms with a tag, the main window and the dialog itself do not count.
    QWidget hidden;
    hidden.setObjectName("FormEingang");
    QWidget tagged;
    tagged.setObjectName("Formlang");
    tagged.setProperty("tag", 1);
    tagged.show();
    // The dialog passed in is left out of the check, so with only the hidden and the tagged forms
    // around nothing counts; showing the live window turns the answer to true.
    TFormKonfig self;
    self.show();
    EXPECT_FALSE(OtherFormsOpen(&self));
    live.show();
    EXPECT_TRUE(OtherFormsOpen(&self));
}

TEST_F(ConfigDialogTest, FolderChooserCreatesAMissingFolderOnlyAfterJa) {
    TDirectoryEdit edit;
    const QString missing = Prog.filePath("Messungen/2024");
    // "&Nein" runs first on the same edit, so the folder is still missing when "&Ja" is tried.
    for (const char* answer : {"&Nein", "&Ja"}) {
        SCOPED_TRACE(answer);
        edit.SetText(missing);
        QString startedIn;
        std::shared_ptr<testutil::ModalAnswer> chooser;
        auto question = AnswerNextModal([&](QWidget* w) {
            // The chooser accepts only if the folder exists by then, that is, after "&Ja" created
            // it; otherwise it rejects, and the edit's text stays as it was.
            chooser = AnswerNextModal([&](QWidget* f) {
                auto* dialog = qobject_cast<QFileDialog*>(f);
                ASSERT_NE(dialog, nullptr);
                startedIn = dialog->directory().absolutePath();
                if (QFileInfo(missing).isDir())
                    QMetaObject::invokeMethod(dialog, "accept");
                else
                    dialog->reject();
            });
            // Every button with the matching text is clicked, visible or not.
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->text() == QLatin1String(answer)) b->click();
        });
        edit.Button->click();
        ASSERT_TRUE(question->Seen);
        EXPECT_TRUE(question->Text.contains(missing));
        ASSERT_TRUE(chooser && chooser->Seen);
        if (QLatin1String(answer) == "&Nein") {
            EXPECT_FALSE(QFileInfo::exists(missing));
            // Neither "Messungen" nor its subfolder exists, so the chooser opens in the program
            // folder, the nearest one that does.
            EXPECT_EQ(startedIn, Prog.path()); // the nearest folder that exists
            EXPECT_EQ(edit.Text(), missing);
        } else {
            EXPECT_TRUE(QFileInfo(missing).isDir());
            EXPECT_EQ(startedIn, missing);
            EXPECT_EQ(edit.Text(), missing);
        }
    }
}

} // namespace
