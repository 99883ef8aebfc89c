/*
 * Checks the forms layer's message boxes: the geometry TFormDialogs::Prepare computes for short
 * and long texts, the result of QuestionDialog, the standard boxes' titles, how OpenHelpTopic
 * picks a help PDF, and the box RunProgram shows. Each modal box is answered by a helper queued
 * before the call that opens it, which also records what the box showed. The help fixture puts a
 * fake xdg-open first on PATH that logs its argument; TearDown restores PATH and clears
 * LanguageName.
 */
#include "acquisition/forms/Dialogs.h"
#include "acquisition/core/Settings.h"
#include "platform/Processes.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testutil::ClickInNextModal;
using testutil::ReadAll;
using testutil::WriteAll;

namespace {
TEST(OwnBoxes, LayoutArithmetic) {
    TFormDialogs box;
    box.Prepare(TFormDialogs::Kind::Error, "Fehler");
    EXPECT_EQ(box.width(), 200); // one word: the minimum width
    EXPECT_EQ(box.Panel->size(), box.size());
    // The OK button is 75 by 30 and centred in the 200-wide box, at x = (200 - 75) / 2 = 62,
    // starting 20 below the label's last pixel row.
    EXPECT_EQ(box.BTOK->geometry(), QRect((200 - 75) / 2, box.Label1->geometry().bottom() + 1 + 20, 75, 30));
    EXPECT_EQ(box.height(), box.BTOK->geometry().bottom() + 1 + 20);
    EXPECT_TRUE(box.ImageError->isVisibleTo(&box));
    EXPECT_FALSE(box.ImageError->pixmap().isNull());
    EXPECT_FALSE(box.ImageInfo->isVisibleTo(&box));
    EXPECT_FALSE(box.BtJa->isVisibleTo(&box));

    const QString longText =
        "Bitte Stellen Sie zuerst im Menu unter Sonderfunktionen die Serielle Schnittstellen ein!";
    // The same box is prepared again as a question: the OK button is hidden and the Ja/Nein pair
    // shows.
    box.Prepare(TFormDialogs::Kind::Question, longText);
    EXPECT_EQ(box.Label1->width(), box.Label1->fontMetrics().horizontalAdvance(longText));
    // A text wider than the minimum makes the label exactly its advance wide and the box 74 wider
    // than that.
    EXPECT_EQ(box.width(), box.Label1->width() + 74);
    // Both buttons and their 20 gap span 170, so Ja starts 85 left of the middle and Nein 95
    // further right.
    const int half = (75 + 75 + 20) / 2;
    EXPECT_EQ(box.BtJa->x(), box.width() / 2 - half);
    EXPECT_EQ(box.BtNein->x(), box.BtJa->x() + 75 + 20);
    EXPECT_EQ(box.BtNein->y(), box.BtJa->y());
    EXPECT_EQ(box.height(), box.BtNein->y() + 30 + 20);
    EXPECT_FALSE(box.BTOK->isVisibleTo(&box));
    EXPECT_TRUE(box.ImageFrage->isVisibleTo(&box));
    EXPECT_FALSE(box.ImageFrage->pixmap().isNull());
    EXPECT_EQ(box.windowTitle(), "Fehler");
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.Label1->font().family(), "Arial Narrow");
    EXPECT_EQ(box.Label1->font().pixelSize(), 13);
}

TEST(OwnBoxes, QuestionIsTrueOnlyForJa) {
    auto seen = ClickInNextModal("&Ja");
    EXPECT_TRUE(QuestionDialog("Programm beenden?"));
    EXPECT_EQ(seen->Text, "Programm beenden?");
    EXPECT_TRUE(seen->ButtonTexts.contains("&Nein"));
    ClickInNextModal("&Nein");
    EXPECT_FALSE(QuestionDialog("Programm beenden?"));
    // Closing the box without a button counts as no.
    testutil::AnswerNextModal([](QWidget* w) { w->close(); });
    EXPECT_FALSE(QuestionDialog("Programm beenden?"));
    // After the call no box object is left in the global.
    EXPECT_EQ(FormDialogs, nullptr);
}

TEST(StandardBoxes, TitlesAndButtons) {
    auto seen = ClickInNextModal("OK");
    ShowError("kaputt");
    EXPECT_EQ(seen->Title, "Fehler");
    EXPECT_EQ(seen->Text, "kaputt");
    seen = ClickInNextModal("OK");
    ShowInfo("info");
    EXPECT_EQ(seen->Title, "Informationen");
    seen = ClickInNextModal("&Ja");
    EXPECT_TRUE(AskYesNo("sicher?"));
    EXPECT_EQ(seen->Title, QStringLiteral("Bestätigung"));
    ClickInNextModal("&Nein");
    EXPECT_FALSE(AskYesNo("sicher?"));
}

struct HelpFixture : ::testing::Test {
    QTemporaryDir prog, bin;
    QByteArray oldPath = qgetenv("PATH");
    QString log;
    void SetUp() override {
        InitProgramPaths(prog.filePath("kovin"));
        log = bin.filePath("opened");
        const QString opener = bin.filePath("xdg-open");
        // The fake opener writes its first argument into the log, so a check can read which file
        // would have been opened.
        WriteAll(opener, "#!/bin/sh\necho \"$1\" > '" + log.toLocal8Bit() + "'\n");
        QFile::setPermissions(opener,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);
        QDir().mkpath(prog.filePath("Hilfe"));
        WriteAll(prog.filePath("Hilfe/Tabelle.pdf"), "%PDF");
        WriteAll(prog.filePath("Hilfe/Tabelle_GB.pdf"), "%PDF");
    }
    void TearDown() override {
        qputenv("PATH", oldPath);
        LanguageName.clear();
    }
};

// The _GB file is picked only for the exact upper-case name; English gets the plain file.
TEST_F(HelpFixture, EnglishSuffixOnlyForUpperCaseEnglish) {
    LanguageName = "ENGLISH";
    OpenHelpTopic("Tabelle");
    EXPECT_EQ(ReadAll(log).trimmed(), (ProgramDir + "Hilfe/Tabelle_GB.pdf").toLocal8Bit());
    LanguageName = "English";
    OpenHelpTopic("Tabelle");
    EXPECT_EQ(ReadAll(log).trimmed(), (ProgramDir + "Hilfe/Tabelle.pdf").toLocal8Bit());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HelpFixture, MissingFileGivesInfoBoxAndRestoresCursor) {
    auto seen = ClickInNextModal("OK");
    // Profil has no help file, so an info box reports it.
    OpenHelpTopic("Profil");
    EXPECT_EQ(seen->Title, "Informationen");
    EXPECT_EQ(seen->Text, "Anwendung nicht gefunden");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RunProgram, MissingProgramShowsCode2) {
    auto seen = ClickInNextModal("OK");
    EXPECT_FALSE(RunProgram("Kovin-No-Such-Bridge.EXE"));
    EXPECT_EQ(seen->Text, "Anwendung nicht gefunden");
}

} // namespace
