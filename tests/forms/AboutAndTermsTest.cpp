// The about box and the terms of use: their texts in German and English, the terms
// files read from the working folder as Windows-1252, and a missing file.
#include "acquisition/core/Settings.h"
#include "acquisition/forms/AboutBox.h"
#include "acquisition/forms/FormDisclaim.h"
#include "acquisition/forms/FormMain.h"
#include "tests/support/FormVariable.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using testutil::AnswerNextModal;

namespace {

// The lines of the next modal's list, which is then closed.
std::shared_ptr<QStringList> TakeListAndClose() {
    // The list is filled inside the modal handler, after this function has returned, so caller and
    // handler share ownership and the caller reads it once the window has closed.
    auto lines = std::make_shared<QStringList>();
    // Only the next modal is answered, so callers must call this before the action that opens the
    // terms window.
    AnswerNextModal([lines](QWidget* w) {
        auto* form = qobject_cast<TFormDisclaim*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Nutzungsbestimmungen HVL-Elektronik");
        for (int i = 0; i < form->ListBox1->count(); ++i)
            lines->append(form->ListBox1->item(i)->text());
        // Closing the form ends its modal loop, letting the call that opened it return.
        form->close();
    });
    return lines;
}

class TermsTest : public ::testing::Test {
protected:
    // The terms files are looked up in the current folder, so each test gets a fresh empty
    // temporary folder as its working folder.
    void SetUp() override {
        ResetSettingsToInitial();
        Old = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(Work.path()));
    }
    // Puts the working folder back so later tests do not run inside a deleted temporary folder.
    void TearDown() override { QDir::setCurrent(Old); }
    QTemporaryDir Work;
    QString Old;
};

TEST(AboutBox, NamesProgramPurposeAndVersionByLanguage) {
    TFormMain main;
    const testutil::FormVariable mainVariable(FormMain, &main);
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german);
        // German is global state read when the box builds its text, so it must be set before the
        // menu item is triggered.
        German = german;
        QString text;
        bool centred = false;
        auto box = AnswerNextModal([&](QWidget* w) {
            auto* about = qobject_cast<TAboutBox*>(w);
            ASSERT_NE(about, nullptr);
            text = about->Memo1->toPlainText();
            // A nonzero flag test converts to true, so any alignment that includes horizontal
            // centring passes.
            centred = about->Memo1->alignment() & Qt::AlignHCenter;
            about->OKButton->click();
        });
        main.HelpAboutItem->trigger();
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Title, "Info");
        EXPECT_EQ(text, german ? "KOVIN\nDatenerfassung für\nRauchgasanalysesysteme\n\n6.6,005"
                               : "KOVIN\nData acquisition for\nflue gas analysis systems\n\n6.6,005");
        EXPECT_TRUE(centred);
    }
    // Resets the global language so tests run later do not inherit German.
    German = false;
}

TEST_F(TermsTest, OneListLinePerLineOfTheFileOfTheLanguage) {
    // Windows-1252, CR LF, an empty line inside; the German file spelt in another case.
    testutil::WriteAll(Work.filePath("DISCLAIM_DE.TXT"), "Bedingungen\r\n\r\nohne Gew\xE4hr \x80\r\n");
    testutil::WriteAll(Work.filePath("Disclaim_en.txt"), "Terms\nwithout warranty");
    const struct {
        bool German;
        QStringList Lines;
    } cases[] = {
        {true, {"Bedingungen", "", "ohne Gewähr €"}},
        {false, {"Terms", "without warranty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.German);
        German = c.German;
        auto lines = TakeListAndClose();
        ShowDisclaimer();
        EXPECT_EQ(*lines, c.Lines);
    }
}

TEST_F(TermsTest, ShippedFilesInTheProgramFolder) {
    // The shipped terms files lie beside the built program; TearDown still restores the old
    // folder.
    ASSERT_TRUE(QDir::setCurrent(KOVIN_BIN_DIR));
    TFormMain main;
    const testutil::FormVariable mainVariable(FormMain, &main);
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german);
        German = german;
        auto lines = TakeListAndClose();
        main.Nutzungsbedingungen1->trigger();
        EXPECT_TRUE(lines->join('\n').contains(german ? "ohne jede Gewähr" : "without any warranty"))
            << lines->join('\n').toStdString();
    }
}

TEST_F(TermsTest, MissingFileIsReportedAndTheBuiltInTextStays) {
    German = true;
    std::shared_ptr<QStringList> lines;
    auto error = AnswerNextModal([&](QWidget* w) {
        // Registering here, while the error box is open, makes the terms window the next modal
        // answered.
        lines = TakeListAndClose(); // the window follows the box
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == "OK") b->click();
    });
    ShowDisclaimer();
    ASSERT_TRUE(error->Seen);
    EXPECT_EQ(error->Title, "Fehler");
    EXPECT_TRUE(
        error->Text.startsWith("Datei " + Work.filePath("Disclaim_de.txt") + " kann nicht geöffnet werden. "))
        << error->Text.toStdString();
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->join('\n').contains("ohne Gewähr")) << lines->join('\n').toStdString();
}

} // namespace
