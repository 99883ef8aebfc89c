#pragma once
// The whole program on the test desktop: its folder with the shipped files in a
// temporary place (also the working folder, where the language and terms files are
// looked for), its forms made in the order the program makes them, the main window
// shown maximised.
#include "acquisition/app/ProgramForms.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/TableWindow.h"
#include "platform/dbf/DbfTable.h"

#include "tests/support/Desktop.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

class ProgramOnDesktop : public ::testing::Test {
protected:
    QTemporaryDir Prog, Data;
    testutil::PtyPair Pty;
    QString OldDir;
    std::unique_ptr<TProgramForms> Forms;

    void SetUp() override {
        ASSERT_TRUE(testutil::desktop::Active()) << "needs the test desktop";
        ASSERT_TRUE(Pty.StartAsCom(5));
        for (const char* f : {"file.new", "Profile.ADT", "Deu_Kovin.lng", "Eng_Kovin.lng", "Disclaim_de.txt",
                              "Disclaim_en.txt"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KOVIN_BIN_DIR "/") + QLatin1String(f),
                                    Prog.filePath(QLatin1String(f))))
                << f;
        OldDir = QDir::currentPath();
        QDir::setCurrent(Prog.path());
        InitProgramPaths(Prog.filePath(QStringLiteral("kovin")));
        ResetSettingsToInitial();
        testutil::WriteAll(Prog.filePath(QStringLiteral("Kovin.ini")),
                           "[Main]\r\nLanguagefile=German.lng\r\n[Eingang]\r\nComport=5\r\nGeraet=3\r\n");

        Forms = CreateProgramForms();
        ReadSettings();
        DataPath = Data.path() + QStringLiteral("/");
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal()) w->hide();
        if (FormMain) FormMain->MdiArea->closeAllSubWindows();
        QCoreApplication::processEvents();
        Forms.reset(); // in the reverse order of their creation, as the program ends
        QDir::setCurrent(OldDir);
    }

    // The main window maximised and active, as the program starts.
    void ShowMain() {
        FormMain->showMaximized();
        ASSERT_TRUE(testutil::desktop::WaitForActive(FormMain));
        ASSERT_TRUE(testutil::desktop::WaitForFrame(FormMain));
        ASSERT_TRUE(testutil::WaitFor([] { return FormMain->isMaximized(); }));
    }

    // Switches the language as the "Sprache" menu does; windows shown after this speak it.
    static void UseLanguage(bool english) {
        Formlang->LoadLanguageFile(english ? QStringLiteral("Eng_Kovin.lng")
                                           : QStringLiteral("Deu_Kovin.lng"));
        German = !english;
    }

    // A copy of the template under `name` in the data folder.
    QString MakeTable(const QString& name) {
        const QString path = Data.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KOVIN_BIN_DIR "/file.new"), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A new table in the table window, then the live value window, both through the
    // tool bar.
    void OpenTableAndLiveValues() {
        MakeTable(QStringLiteral("gleich.dbf"));
        testutil::AnswerFileDialog(Data.filePath("gleich.dbf"));
        ASSERT_TRUE(testutil::desktop::Click(FormMain->BtOpen));
        ASSERT_TRUE(testutil::WaitFor([] { return TableWindowOpen && TableWindow->isVisible(); }, 15000));
        ASSERT_TRUE(testutil::desktop::Click(FormMain->BtAnzeige));
        ASSERT_TRUE(testutil::WaitFor([] { return LiveFormOpen && FormAktuell->isVisible(); }));
        ASSERT_EQ(FormMain->MdiArea->subWindowList().size(), 2);
    }

    // Chooses an item of the "Fenster" menu with the pointer.
    static void ChooseWindowMenuItem(QAction* item) {
        QMenuBar* bar = FormMain->menuBar();
        ASSERT_TRUE(
            testutil::desktop::Click(bar, bar->actionGeometry(FormMain->MnFenster->menuAction()).center()));
        ASSERT_TRUE(testutil::WaitFor([] { return FormMain->MnFenster->isVisible(); }));
        ASSERT_TRUE(testutil::desktop::Click(FormMain->MnFenster,
                                             FormMain->MnFenster->actionGeometry(item).center()));
        ASSERT_TRUE(testutil::WaitFor([] { return !FormMain->MnFenster->isVisible(); }));
    }
};
