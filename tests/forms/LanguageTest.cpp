/*
 * Checks how language files reach the program's texts. Single "Component.Property=value" lines are
 * applied to a probe form with one component of each class. The Manager fixture runs a language
 * manager in its own working folder to test collecting missing texts, editing sections through
 * memo and list, choosing the file from the stored setting and switches, and opening and saving.
 * The Windows fixture builds the real windows as at start-up. It checks that collecting, saving
 * and loading give back the same texts, that the shipped files name existing components, and that
 * the menu, help, about box and Qt's dialogs follow the chosen file.
 */
#include "acquisition/app/Startup.h"
#include "acquisition/core/LanguageEntry.h"
#include "acquisition/core/LanguageStore.h"
#include "acquisition/core/Settings.h"
#include "acquisition/core/TablePrint.h"
#include "acquisition/forms/AboutBox.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormKonfig.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/forms/WidgetTextAccess.h"
#include "acquisition/link/InputState.h"
#include "platform/IniFile.h"
#include "platform/StrHolder.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using testutil::ReadAll;
using testutil::WriteAll;

namespace {

// The one character that stands for a line break inside a value: the collector writes it for a
// text's CR LF, and applying a value turns it into LF.
const QString pilcrow = QString(QChar(0xB6));

// A small form with one component of every class that language files know.
struct ProbeForm : QWidget {
    // Members are initialised in declaration order before the constructor body runs, so every
    // child exists when the body names it.
    QPushButton* BtExit = new QPushButton(QStringLiteral("Ende"), this);
    QLabel* Label1 = new QLabel(QStringLiteral("Wert"), this);
    // A label that the constructor marks as a panel, so its caption is not taken from a file.
    QLabel* PanelX = new QLabel(QStringLiteral("Panel"), this);
    QCheckBox* CheckBox1 = new QCheckBox(QStringLiteral("Aktiv"), this);
    QComboBox* Combo = new QComboBox(this);
    QComboBox* ElCombo = new QComboBox(this);
    QGroupBox* Group = new QGroupBox(QStringLiteral("Gruppe"), this);
    QTabWidget* Tabs = new QTabWidget(this);
    // No parent yet; addTab in the constructor hands it to the tab widget, which owns it from then
    // on.
    QWidget* TabSheet1 = new QWidget;
    QAction* MnItem = new QAction(QStringLiteral("Eintrag"), this);
    TStrHolder* T =
        new TStrHolder(this, QStringLiteral("T"), {QStringLiteral("eins"), QStringLiteral("zwei")});
    QTableView* Grid = new QTableView(this);
    // Grid's model: no rows and two columns, whose header labels are what Title[0] and Title[1]
    // entries reach.
    QStandardItemModel Model{0, 2};

    // Entry keys are matched against these object names, and the form's own name picks the
    // section.
    explicit ProbeForm(const QString& name) {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Probe"));
        for (auto [o, n] : std::initializer_list<std::pair<QObject*, const char*>>{{BtExit, "BtExit"},
                                                                                   {Label1, "Label1"},
                                                                                   {PanelX, "PanelX"},
                                                                                   {CheckBox1, "CheckBox1"},
                                                                                   {Combo, "Combo"},
                                                                                   {ElCombo, "ElCombo"},
                                                                                   {Group, "Group"},
                                                                                   {TabSheet1, "TabSheet1"},
                                                                                   {MnItem, "MnItem"},
                                                                                   {Grid, "Grid"}})
            o->setObjectName(QLatin1String(n));
        // The vclClass property overrides the Qt class for classification: the panel takes no
        // caption, and ElCombo's items stay as they are while its hint is still set.
        PanelX->setProperty("vclClass", QStringLiteral("TPanel"));
        ElCombo->setProperty("vclClass", QStringLiteral("TElComboBox"));
        BtExit->setToolTip(QStringLiteral("Programm beenden"));
        // Item data 10 and 20 show that a translated item keeps its data: Item[1]=B reads back as
        // "B" with data 20.
        Combo->addItem(QStringLiteral("a"), 10);
        Combo->addItem(QStringLiteral("b"), 20);
        ElCombo->addItem(QStringLiteral("x"));
        Tabs->addTab(TabSheet1, QStringLiteral("Seite"));
        Model.setHorizontalHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("O2")});
        Grid->setModel(&Model);
    }
};

TEST(Translation, EntryLinesOnEveryComponentClass) {
    // Each case applies one line to a fresh form and reads one text back. Keys match without
    // regard to case. A leading space, an unknown property such as Text, an unknown component or
    // an index outside the items changes nothing. An empty value or a line without "=" clears the
    // text.
    const struct {
        const char* line;
        std::function<QString(ProbeForm&)> read;
        QString expected;
    } cases[] = {
        {"BtExit.Caption=Exit", [](ProbeForm& f) { return f.BtExit->text(); }, "Exit"},
        {"btexit.CAPTION=Exit", [](ProbeForm& f) { return f.BtExit->text(); }, "Exit"},
        {"BtExit.Caption=", [](ProbeForm& f) { return f.BtExit->text(); }, ""},
        {"BtExit.Caption", [](ProbeForm& f) { return f.BtExit->text(); }, ""},
        {"BtExit.Caption==.a=b", [](ProbeForm& f) { return f.BtExit->text(); }, "a=b"},
        {"BtExit.Caption=two\xB6lines", [](ProbeForm& f) { return f.BtExit->text(); }, "two\nlines"},
        {" BtExit.Caption=Exit", [](ProbeForm& f) { return f.BtExit->text(); }, "Ende"},
        {"BtExit.Hint=Quit", [](ProbeForm& f) { return f.BtExit->toolTip(); }, "Quit"},
        {"BtExit.Text=Exit", [](ProbeForm& f) { return f.BtExit->text(); }, "Ende"},
        {"Label1.Caption=Value", [](ProbeForm& f) { return f.Label1->text(); }, "Value"},
        {"Label1.Hint=no", [](ProbeForm& f) { return f.Label1->toolTip(); }, ""}, // a label takes no hint
        {"PanelX.Caption=no", [](ProbeForm& f) { return f.PanelX->text(); }, "Panel"},
        {"CheckBox1.Caption=Active", [](ProbeForm& f) { return f.CheckBox1->text(); }, "Active"},
        {"Group.Caption=Group", [](ProbeForm& f) { return f.Group->title(); }, "Group"},
        {"Group.Hint=tip", [](ProbeForm& f) { return f.Group->toolTip(); }, "tip"},
        {"TabSheet1.Caption=Page", [](ProbeForm& f) { return f.Tabs->tabText(0); }, "Page"},
        {"MnItem.Caption=Item", [](ProbeForm& f) { return f.MnItem->text(); }, "Item"},
        {"MnItem.Hint=tip", [](ProbeForm& f) { return f.MnItem->statusTip(); }, "tip"},
        {"Combo.Hint=tip", [](ProbeForm& f) { return f.Combo->toolTip(); }, "tip"},
        {"Combo.Item[1]=B",
         [](ProbeForm& f) { return f.Combo->itemText(1) + f.Combo->itemData(1).toString(); }, "B20"},
        {"Combo.Item[1000]=A", [](ProbeForm& f) { return f.Combo->itemText(0); }, "a"}, // 100: outside
        {"Combo.Item[]=A", [](ProbeForm& f) { return f.Combo->itemText(0); }, "A"},     // no digits: item 0
        {"Combo.Item[2]=C", [](ProbeForm& f) { return QString::number(f.Combo->count()); }, "2"},
        {"Combo.Item[-1]=C", [](ProbeForm& f) { return QString::number(f.Combo->count()); }, "2"},
        {"ElCombo.Item[0]=y", [](ProbeForm& f) { return f.ElCombo->itemText(0); }, "x"},
        {"ElCombo.Hint=tip", [](ProbeForm& f) { return f.ElCombo->toolTip(); }, "tip"},
        {"T.Strings[1]=two", [](ProbeForm& f) { return f.T->Strings.join(u'|'); }, "eins|two"},
        {"T.Strings[2]=three", [](ProbeForm& f) { return f.T->Strings.join(u'|'); }, "eins|zwei"},
        {"Grid.Title[1]=Oxygen",
         [](ProbeForm& f) { return f.Model.headerData(1, Qt::Horizontal).toString(); }, "Oxygen"},
        {"Grid.Title[5]=x", [](ProbeForm& f) { return QString::number(f.Model.columnCount()); }, "2"},
        {"FormProbe.Caption=Sample", [](ProbeForm& f) { return f.windowTitle(); }, "Sample"},
        {"formprobe.Caption=Sample", [](ProbeForm& f) { return f.windowTitle(); },
         "Probe"}, // exact case only
        {"Nothing.Caption=x", [](ProbeForm& f) { return f.BtExit->text(); }, "Ende"},
        {".=.=", [](ProbeForm& f) { return f.BtExit->text(); }, "Ende"},
    };
    TWidgetTextAccess access;
    for (const auto& c : cases) {
        ProbeForm form(QStringLiteral("FormProbe_2")); // a second instance uses the first one's section
        // fromLatin1 maps each byte to the same code point, so the byte 0xB6 in a case becomes the
        // pilcrow character.
        ApplyTextLine(&form, QString::fromLatin1(c.line), access);
        // The line is streamed with a failure, so the failing case is named.
        EXPECT_EQ(c.read(form), c.expected) << c.line;
    }
}

// A language manager on a program folder of its own, started in that folder.
struct Manager : ::testing::Test {
    QTemporaryDir prog;
    // Taken when the fixture is built, before SetUp changes the working folder.
    QString oldCwd = QDir::currentPath();
    std::unique_ptr<TFormlang> lang;
    void SetUp() override {
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetFormVariables();
        // Language files are looked up relative to the working folder, so each test starts in its
        // own.
        QDir::setCurrent(prog.path());
        lang = std::make_unique<TFormlang>();
        // The global manager pointer is set here and cleared in TearDown before the object goes,
        // so no global points at a freed manager.
        Formlang = lang.get();
        // Cleared so the test binary's arguments are not read as language switches; tests that
        // need switches set them.
        lang->CommandLine.clear();
    }
    void TearDown() override {
        Formlang = nullptr;
        lang.reset();
        QDir::setCurrent(oldCwd);
        ResetFormVariables();
    }
    QString file(const QString& name) const { return prog.filePath(name); }
};

TEST_F(Manager, CollectorAddsMissingKeysOnlyAndSavesByteExact) {
    // With collecting on, processing a form adds the texts the loaded file lacks and then applies
    // the section.
    CollectTexts = true;
    WriteAll(file("Deu_Kovin.lng"),
             "[Other]\r\nx=1\r\n[FormProbe]\r\nBtExit.Caption=Schluss\r\nbtexit.Hint=alt\r\n");
    // The form's section already holds a caption for BtExit and a hint key spelled in lower case.
    lang->LoadLanguageFile(QStringLiteral("Deu_Kovin.lng"));
    ProbeForm form(QStringLiteral("FormProbe"));
    // The CR LF in this text is written to the file as the pilcrow byte, as the expected output
    // shows.
    form.Label1->setText(QStringLiteral("zwei\r\nZeilen"));
    form.CheckBox1->setText(QStringLiteral("   ")); // blank: nothing added
    lang->ProcessForm(&form);
    EXPECT_EQ(form.BtExit->text(), QStringLiteral("Schluss")); // the section is applied after collecting

    // A "_1" suffix is dropped from the section name. "FormNeu" does not exist yet, so it is added
    // at the end with every collected line. CheckBox1 counts here because this form's caption is
    // not blank.
    ProbeForm fresh(QStringLiteral("FormNeu_1"));
    lang->ProcessForm(&fresh);
    ASSERT_EQ(lang->Store().Sections.size(), 3);
    EXPECT_EQ(lang->Store().Sections[2].Name, QStringLiteral("FormNeu")); // a new section at the end
    // The manager's section list shows the new section too.
    EXPECT_EQ(lang->FormList->count(), 3);

    ASSERT_TRUE(lang->SaveLanguageFile(file("out.lng")));
    const QByteArray probe =
        "Label1.Caption=Wert\r\nBtExit.Caption=Ende\r\nBtExit.Hint=Programm beenden\r\n"
        "Group.Caption=Gruppe\r\nMnItem.Caption=Eintrag\r\nTabSheet1.Caption=Seite\r\n"
        "CheckBox1.Caption=Aktiv\r\nCombo.Item[0]=a\r\nCombo.Item[1]=b\r\nElCombo.Item[0]=x\r\n"
        "T.Strings[0]=eins\r\nT.Strings[1]=zwei\r\nGrid.Title[0]=Zeit\r\nGrid.Title[1]=O2\r\n";
    // FormProbe keeps its two lines and gains the missing ones, form caption first. BtExit.Caption
    // is not added again, but BtExit.Hint is, because the existing "btexit.Hint" differs in case.
    // CheckBox1.Caption is missing, since its text was blank.
    QByteArray expected =
        "[Other]\r\nx=1\r\n[FormProbe]\r\nBtExit.Caption=Schluss\r\nbtexit.Hint=alt\r\n"
        "FormProbe.Caption=Probe\r\nLabel1.Caption=zwei\xB6Zeilen\r\n"
        "BtExit.Hint=Programm beenden\r\nGroup.Caption=Gruppe\r\nMnItem.Caption=Eintrag\r\n"
        "TabSheet1.Caption=Seite\r\nCombo.Item[0]=a\r\nCombo.Item[1]=b\r\nElCombo.Item[0]=x\r\n"
        "T.Strings[0]=eins\r\nT.Strings[1]=zwei\r\nGrid.Title[0]=Zeit\r\nGrid.Title[1]=O2\r\n"
        "[FormNeu]\r\nFormNeu.Caption=Probe\r\n";
    expected += probe;
    EXPECT_EQ(ReadAll(file("out.lng")), expected);
}

TEST_F(Manager, EditorUpdatesDeletesAndSavesThroughTheMemo) {
    WriteAll(file("Eng_Kovin.lng"), "[A]\r\na=1\r\n[B]\r\nb=2\r\n");
    lang->FLanguageFile = file("Eng_Kovin.lng");
    lang->LoadLanguageFile(lang->FLanguageFile);
    // Loading shows the first section's lines in the memo and does not count as an edit.
    EXPECT_EQ(lang->Memo->toPlainText(), QStringLiteral("a=1")); // the first section is shown
    EXPECT_FALSE(lang->FMemoChanged);
    lang->Memo->setPlainText(QStringLiteral("a=9\n[C]\nc=") + pilcrow);
    EXPECT_TRUE(lang->FMemoChanged);
    // Saving first stores the memo into the current section: the "[C]" line opens a new section
    // right after A, and the pilcrow is written as the single byte 0xB6.
    lang->Speichernals1Click(); // the edit goes into the section first
    EXPECT_EQ(ReadAll(file("Eng_Kovin.lng")), QByteArray("[A]\r\na=9\r\n[C]\r\nc=\xB6\r\n[B]\r\nb=2\r\n"));

    lang->LoadLanguageFile(lang->FLanguageFile); // a memo line with "[" opens a section of its own
    EXPECT_EQ(lang->FormList->count(), 3);
    lang->FormList->setCurrentRow(1);
    // Row 1 is the "[C]" section made by the last save.
    lang->Eintraglschen1Click();
    EXPECT_EQ(lang->FormList->count(), 2);
    auto info = testutil::ClickInNextModal(QStringLiteral("OK"));
    lang->Memo->setPlainText(QStringLiteral("lost"));
    lang->Speichernals1Click(); // nothing selected: the box, then the rest is saved
    EXPECT_TRUE(info->Seen);
    // The memo's "lost" went into no section, and A and B are saved as they were.
    EXPECT_EQ(ReadAll(file("Eng_Kovin.lng")), QByteArray("[A]\r\na=9\r\n[B]\r\nb=2\r\n"));
}

// The section list followed by the keyboard: every section made current shows its own
// lines, so "Updaten" writes only into the section shown.
TEST_F(Manager, SectionChosenByKeyboardIsTheOneUpdated) {
    WriteAll(file("Deu_Kovin.lng"), "[FormEingang]\r\ne=1\r\n[FormKonfig]\r\nk=2\r\n[FormMain]\r\nm=3\r\n");
    lang->LoadLanguageFile(QStringLiteral("Deu_Kovin.lng"));
    lang->show();
    lang->FormList->setFocus();
    ASSERT_EQ(lang->FormList->currentRow(), 0);
    // Moving with the keyboard makes row 1 current and shows its lines, as a click would.
    QTest::keyClick(lang->FormList, Qt::Key_Down);
    ASSERT_EQ(lang->FormList->currentRow(), 1);
    EXPECT_EQ(lang->Memo->toPlainText(), QStringLiteral("k=2"));
    // Writes the memo into the current section only, here FormKonfig unchanged.
    lang->MnUpdateClick();
    QTest::keyClick(lang->FormList, Qt::Key_End);
    EXPECT_EQ(lang->Memo->toPlainText(), QStringLiteral("m=3"));
    lang->Memo->setPlainText(QStringLiteral("m=4"));
    QTest::keyClick(lang->FormList, Qt::Key_Home); // the edit is dropped, as with a click
    EXPECT_EQ(lang->Memo->toPlainText(), QStringLiteral("e=1"));
    // The saved file equals the input, so the dropped "m=4" reached no section.
    ASSERT_TRUE(lang->SaveLanguageFile(file("out.lng")));
    EXPECT_EQ(ReadAll(file("out.lng")),
              QByteArray("[FormEingang]\r\ne=1\r\n[FormKonfig]\r\nk=2\r\n[FormMain]\r\nm=3\r\n"));
    lang->hide();
}

TEST_F(Manager, SettingsAndSwitchesChooseTheFile) {
    WriteAll(file("Deu_Kovin.lng"), "[D]\r\n");
    WriteAll(file("Eng_Kovin.lng"), "[E]\r\n");
    auto loaded = [&] {
        // Empty when nothing is loaded, else the first section's name, which tells which of the
        // two files was read.
        return lang->Store().Sections.isEmpty() ? QString() : lang->Store().Sections[0].Name;
    };
    // In these cases the file read depends on the name's first letter. An upper-case "E" reads
    // Eng_Kovin.lng from the working folder, anything else Deu_Kovin.lng, whatever the path or the
    // rest of the name. The "english" switch makes the file ENGLISH.LNG. "-CL" turns collecting on
    // and shows the manager. Of two "-L" switches the last one wins.
    const struct {
        const char* stored;
        QStringList args;
        QString file; // FLanguageFile after the settings are read, relative to the folder
        QString section;
        bool german;
        bool collect;
    } cases[] = {
        // The language is the file loaded: none (the built-in German texts), the German
        // one by any name, or the English one.
        {"", {}, "", "", true, false},
        {"Deu_Kovin.lng", {}, "Deu_Kovin.lng", "D", true, false},
        {"GERMAN.LNG", {}, "GERMAN.LNG", "D", true, false},
        {"english.lng", {}, "english.lng", "D", true, false}, // a lower-case "e" is not English
        {"GERMAN.LNG", {"english"}, "ENGLISH.LNG", "E", false, false},
        {"", {"-CL", "-Lerste.lng", "-LEng.lng"}, "Eng.lng", "E", false, true},
        {"/anywhere/Eng_Kovin.lng", {}, "/anywhere/Eng_Kovin.lng", "E", false, false},
    };
    for (const auto& c : cases) {
        // The setting is written before each read, so every case starts from its own stored name.
        IniFile(SettingsFileName()).WriteString("Main", "Languagefile", c.stored);
        CollectTexts = false;
        lang->CommandLine = c.args;
        lang->LoadLanguageSettings();
        // Relative names are expected inside the folder; empty and absolute ones stand as they
        // are.
        const QString expectedFile = c.file.isEmpty() || c.file.startsWith(u'/') ? c.file : file(c.file);
        EXPECT_EQ(lang->FLanguageFile, expectedFile) << c.stored;
        // The manager's window title shows the same file name.
        EXPECT_EQ(lang->windowTitle(), expectedFile) << c.stored;
        EXPECT_EQ(loaded(), c.section) << c.stored;
        EXPECT_EQ(German, c.german) << c.stored;
        EXPECT_EQ(CollectTexts, c.collect) << c.stored;
        EXPECT_EQ(lang->isVisible(), c.collect) << c.stored;
        lang->hide();
    }
    // A missing file keeps what was loaded; one without sections empties the store.
    QFile::remove(file("Eng_Kovin.lng"));
    // With Eng_Kovin.lng removed, loading keeps the E section already in the store.
    lang->LoadLanguageFile(QStringLiteral("Eng"));
    EXPECT_EQ(loaded(), QStringLiteral("E"));
    WriteAll(file("Eng_Kovin.lng"), "only=lines\r\n");
    lang->LoadLanguageFile(QStringLiteral("Eng"));
    // A file with lines but no section header leaves the store empty.
    EXPECT_TRUE(lang->Store().Sections.isEmpty());
}

// Answers the next file dialog with a path, typed as a user does.
std::shared_ptr<testutil::ModalAnswer> chooseFile(const QString& path) {
    return testutil::AnswerFileDialog(path);
}

TEST_F(Manager, OpenReadsByTheFirstLetterFromTheWorkingFolderAndSaveWritesTheChosenPath) {
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath("English.lng");
    WriteAll(chosen, "[NotRead]\r\n");
    WriteAll(file("Eng_Kovin.lng"), "[FromWorkingFolder]\r\nx=1\r\n");
    // The dialog returns a path in another folder, named English.lng.
    auto open = chooseFile(chosen);
    lang->ffnen1Click();
    ASSERT_TRUE(open->Seen);
    ASSERT_EQ(lang->Store().Sections.size(), 1);
    // The content read is the working folder's Eng_Kovin.lng, chosen by the first letter of
    // "English.lng"; the chosen file's own "[NotRead]" section is not read.
    EXPECT_EQ(lang->Store().Sections[0].Name, QStringLiteral("FromWorkingFolder"));
    EXPECT_EQ(lang->windowTitle(), chosen);
    // Plain saving writes to the chosen path, replacing its "[NotRead]" content with the loaded
    // sections.
    lang->Speichernals1Click();
    EXPECT_EQ(ReadAll(chosen), QByteArray("[FromWorkingFolder]\r\nx=1\r\n"));

    const QString other = elsewhere.filePath("copy.lng");
    auto save = chooseFile(other);
    // Saving under a new name asks for a path and makes it the current file.
    lang->Speichernals2Click();
    ASSERT_TRUE(save->Seen);
    EXPECT_EQ(lang->FLanguageFile, other);
    EXPECT_EQ(ReadAll(other), QByteArray("[FromWorkingFolder]\r\nx=1\r\n"));
}

// The translated windows of the program, built as at start-up.
struct Windows : Manager {
    testutil::PtyPair pty;
    std::unique_ptr<TFormGlobal> global;
    std::unique_ptr<TFormMain> main;
    TInputWindows inputWindows;
    std::vector<std::unique_ptr<QWidget>> others;

    void SetUp() override {
        Manager::SetUp();
        // COM5 must exist so the input window opens a port while it is built.
        ASSERT_TRUE(pty.StartAsCom(5));
        ASSERT_TRUE(QFile::copy(KOVIN_TEST_DATA_DIR "/profiles/profiles.adt", file("profile.adt")));
        // QFile::copy carries over the source's permissions, so the copy is made writable for the
        // owner.
        QFile::setPermissions(file("profile.adt"), QFile::ReadOwner | QFile::WriteOwner);
        WriteAll(file("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=3\r\n");
        for (const char* name : {"Deu_Kovin.lng", "Eng_Kovin.lng"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(KOVIN_SOURCE_DIR "/resources/program/") + name, file(name)));
        // The windows are built in start-up order: main window and global form first, then the
        // tool images, the input windows and the settings, then the other forms.
        main = std::make_unique<TFormMain>();
        FormMain = main.get();
        global = std::make_unique<TFormGlobal>();
        FormGlobal = global.get();
        main->LinkToolImages();
        inputWindows = CreateInputWindows(nullptr);
        ReadSettings();
        // Tests below rely on this order: index 2 is the data table form and index 4 the profile
        // form.
        others.push_back(std::make_unique<TFormKonfig>());
        others.push_back(std::make_unique<TAboutBox>());
        others.push_back(std::make_unique<TFormdaten>());
        others.push_back(std::make_unique<TFormAktuell>());
        others.push_back(std::make_unique<TFormProfile>());
        others.push_back(std::make_unique<TFormDiagramm>());
    }
    // Reverse of SetUp; each global pointer is cleared before its object is destroyed.
    void TearDown() override {
        others.clear();
        inputWindows = {};
        FormMain = nullptr;
        main.reset();
        FormGlobal = nullptr;
        global.reset();
        Manager::TearDown();
    }
    QList<QWidget*> all() const {
        // Main window first, then the input window, then the forms in others.
        QList<QWidget*> list{main.get(), inputWindows.Input.get()};
        for (const auto& w : others)
            list << w.get();
        return list;
    }
    // Every text a language file can reach, keyed as in the file.
    static QStringList texts(QWidget* w) {
        QStringList section;
        TWidgetTextAccess access;
        CollectFormTexts(w, section, access);
        return section;
    }
};

TEST_F(Windows, CollectSaveLoadApplyGivesTheSameTexts) {
    CollectTexts = true;
    // The language menu's items must exist to be collected with the main window.
    BuildLanguageMenu(main.get());
    QHash<QString, QStringList> before;
    for (QWidget* w : all()) {
        // Each window's texts are recorded before collecting, as the standard the reload must
        // meet.
        before[w->objectName()] = texts(w);
        lang->ProcessForm(w);
    }
    ASSERT_TRUE(lang->SaveLanguageFile(file("Deu_Kovin.lng")));
    // Scramble every text the file holds, then translate a second time from the file.
    CollectTexts = false;
    TLanguageStore scrambled;
    scrambled.LoadFile(file("Deu_Kovin.lng"));
    TWidgetTextAccess access;
    for (QWidget* w : all()) {
        // Sections are named after the windows' object names.
        const int i = scrambled.IndexOf(w->objectName());
        ASSERT_GE(i, 0) << w->objectName().toStdString();
        // Each line keeps everything up to and including its first "=" and gets "x" after it:
        // "BtExit.Caption=Ende" becomes "BtExit.Caption=x". Every text the file holds is
        // overwritten, so the comparison below can pass only through the reload.
        for (QString line : scrambled.Sections[i].Lines)
            ApplyTextLine(w, line.left(line.indexOf(u'=') + 1) + QStringLiteral("x"), access);
    }
    lang->LoadLanguageFile(QStringLiteral("Deu_Kovin.lng"));
    for (QWidget* w : all()) {
        // With collecting off, processing only applies the reloaded section.
        lang->ProcessForm(w);
        EXPECT_EQ(texts(w), before[w->objectName()]) << w->objectName().toStdString();
    }
}

// Every key of the shipped files names a component that takes it, so a renamed
// component shows here; and the English file covers every text the German one holds.
TEST_F(Windows, ShippedFilesNameExistingComponents) {
    BuildLanguageMenu(main.get());
    TWidgetTextAccess access;
    // Section names are window object names, so each section maps to its window.
    QHash<QString, QWidget*> byName;
    for (QWidget* w : all())
        byName[w->objectName()] = w;
    QHash<QString, QStringList> keys;
    for (const char* name : {"Deu_Kovin.lng", "Eng_Kovin.lng"}) {
        TLanguageStore store;
        ASSERT_TRUE(store.LoadFile(file(name)));
        for (const TLanguageSection& s : store.Sections) {
            QWidget* w = byName.value(s.Name);
            ASSERT_NE(w, nullptr) << name << " " << s.Name.toStdString();
            for (const QString& line : s.Lines) {
                const TLanguageEntry e = CutEntryLine(line);
                const TTextPropertyRef p = ParseTextProperty(e.Property);
                // The key is recorded before the checks, so the two files can be compared below.
                keys[QLatin1String(name) + s.Name] << e.Component + u'.' + e.Property;
                ASSERT_NE(p.Kind, TextProperty::None) << name << " " << line.toStdString();
                // A line keyed with the window's own name and Caption sets the window title, so no
                // child component is looked up.
                if (e.Component == s.Name && p.Kind == TextProperty::Caption) continue;
                QObject* c = FindFormComponent(w, e.Component);
                ASSERT_NE(c, nullptr) << name << " " << line.toStdString();
                const TextClass cls = ClassifyComponent(c);
                EXPECT_NE(cls, TextClass::None) << name << " " << line.toStdString();
                if (p.Kind == TextProperty::Item || p.Kind == TextProperty::Title ||
                    p.Kind == TextProperty::Strings) {
                    // An indexed entry has to lie below the component's current number of items,
                    // strings or columns.
                    EXPECT_LT(p.Index, access.ItemCount(c, cls)) << name << " " << line.toStdString();
                }
            }
        }
    }
    for (QWidget* w : all()) {
        const QString n = w->objectName();
        // QStringList equality includes order, so the English keys must match the German ones line
        // for line.
        EXPECT_EQ(keys.value(QStringLiteral("Eng_Kovin.lng") + n),
                  keys.value(QStringLiteral("Deu_Kovin.lng") + n))
            << n.toStdString();
    }
}

// The shipped German file is what the collector gathers from the windows, edited as
// in the editor: the two language items are named "German" and "English" (a choice of
// "German" stores "German.lng", which the program takes for German), and the items of
// the lists filled at run time (ports, profile names) are left out, so a translation
// never overwrites them. KOVIN_WRITE_LANGUAGE_FILE=1 writes it afresh.
TEST_F(Windows, ShippedGermanFileIsTheCollectorsOutput) {
    CollectTexts = true;
    for (QWidget* w : all())
        lang->ProcessForm(w);
    ASSERT_TRUE(lang->SaveLanguageFile(file("collected.lng")));
    QByteArray collected = ReadAll(file("collected.lng"));
    // The collector names the two items after the files; these replacements give the names the
    // shipped file carries.
    collected.replace("MnSprache0.Caption=Deu_Kovin", "MnSprache0.Caption=German");
    collected.replace("MnSprache1.Caption=Eng_Kovin", "MnSprache1.Caption=English");
    // Splitting on LF leaves the CR on each line, so joining with LF restores the CR LF endings
    // byte for byte.
    QList<QByteArray> lines = collected.split('\n');
    lines.removeIf([](const QByteArray& l) {
        return l.startsWith("EditComport.Item[") || l.startsWith("EditProfil.Item[");
    });
    collected = lines.join('\n');
    const QString shipped = QStringLiteral(KOVIN_SOURCE_DIR "/resources/program/Deu_Kovin.lng");
    // When the variable is set, the shipped file is overwritten first, so the comparison then
    // holds.
    if (qEnvironmentVariable("KOVIN_WRITE_LANGUAGE_FILE") == QLatin1String("1")) WriteAll(shipped, collected);
    EXPECT_EQ(ReadAll(shipped), collected);
}

TEST_F(Windows, LanguageMenuSwitchesToEnglishAndBack) {
    lang.reset(); // the program's own manager: its menu handler goes to the main window
    lang = std::make_unique<TFormlang>();
    Formlang = lang.get();
    lang->CommandLine.clear();
    main->show();
    // The language menu is filled after the window is shown, so the test waits for its items.
    ASSERT_TRUE(testutil::WaitFor([&] { return !main->Sprache1->actions().isEmpty(); }));
    QStringList items;
    for (QAction* a : main->Sprache1->actions())
        items << a->objectName() + u'=' + a->text();
    // At the first start the items carry the file names, English first.
    EXPECT_EQ(items, QStringList({"MnSprache1=Eng_Kovin", "MnSprache0=Deu_Kovin"}));
    const QString german = main->BtExit->text();

    // Choosing English stores its file name, sets the upper-case language name and clears German;
    // the English file renames both items.
    main->Sprache1->actions().first()->trigger();
    EXPECT_EQ(IniFile(SettingsFileName()).ReadString("Main", "Languagefile", ""), "Eng_Kovin.lng");
    EXPECT_EQ(LanguageName, "ENG_KOVIN");
    EXPECT_FALSE(German);
    EXPECT_NE(main->BtExit->text(), german);
    EXPECT_EQ(main->Sprache1->actions().first()->text(), "English");
    EXPECT_EQ(main->Sprache1->actions().last()->text(), "German");
    // The other windows are translated explicitly here.
    for (QWidget* w : all())
        TranslateForm(w);
    EXPECT_EQ(inputWindows.Input->windowTitle(), QStringLiteral("Data input"));
    // By the order in SetUp, others[4] is the profile form and others[2] the data table form.
    auto* profileGrid = others[4]->findChild<QTableView*>(QStringLiteral("dbGrid"));
    ASSERT_NE(profileGrid, nullptr);
    EXPECT_EQ(profileGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Measurand"));
    auto* tableGrid = others[2]->findChild<QTableView*>(QStringLiteral("DBGrid"));
    ASSERT_NE(tableGrid, nullptr);
    EXPECT_EQ(tableGrid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("TIME"));
    // The reference O2 column is English too, as the unit column is.
    EXPECT_EQ(tableGrid->model()->headerData(16, Qt::Horizontal).toString(), QStringLiteral("UnitTox"));
    EXPECT_EQ(tableGrid->model()->headerData(17, Qt::Horizontal).toString(), QStringLiteral("RefO2"));
    // One spelling: the profile grid's colour column as the entry dialog's label.
    const TFormProfildialog entry;
    EXPECT_EQ(profileGrid->model()->headerData(5, Qt::Horizontal).toString(), entry.LabelFarbe->text());

    main->Sprache1->actions().last()->trigger(); // "German"
    // The German item stores "German.lng" rather than a file name; like any name not starting with
    // "E", it reads the German file.
    EXPECT_EQ(IniFile(SettingsFileName()).ReadString("Main", "Languagefile", ""), "German.lng");
    EXPECT_TRUE(German);
    EXPECT_EQ(main->BtExit->text(), german);
    main->hide();
}

// At the first start the menu offers the files by name. Choosing "Deu_Kovin" gives the
// German about box and printout texts, choosing "Eng_Kovin" the English ones and the
// English help, although the items' captions are not yet "German" and "English".
TEST_F(Windows, FirstChoiceByFileNameSetsTheLanguageAndTheHelp) {
    QTemporaryDir bin;
    const QString opened = bin.filePath("opened");
    // A fake opener placed first on PATH writes its argument to a file instead of opening
    // anything, so the help path can be read back.
    const QString opener = bin.filePath("xdg-open");
    WriteAll(opener, "#!/bin/sh\necho \"$1\" > '" + opened.toLocal8Bit() + "'\n");
    QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);
    // Both help files must exist: the plain one for German, the "_GB" one for English.
    QDir().mkpath(file("Hilfe"));
    WriteAll(file("Hilfe/Diagramm.pdf"), "%PDF");
    WriteAll(file("Hilfe/Diagramm_GB.pdf"), "%PDF");
    auto aboutText = [&] {
        QString text;
        // Answers the modal about box by reading its memo and pressing OK.
        auto box = testutil::AnswerNextModal([&](QWidget* w) {
            auto* about = qobject_cast<TAboutBox*>(w);
            ASSERT_NE(about, nullptr);
            text = about->Memo1->toPlainText();
            about->OKButton->click();
        });
        main->HelpAboutItem->trigger();
        EXPECT_TRUE(box->Seen);
        return text;
    };

    lang.reset(); // the program's own manager: its menu handler goes to the main window
    lang = std::make_unique<TFormlang>();
    Formlang = lang.get();
    lang->CommandLine.clear();
    main->show();
    ASSERT_TRUE(testutil::WaitFor([&] { return !main->Sprache1->actions().isEmpty(); }));
    // With no stored setting the built-in German texts are in use.
    EXPECT_TRUE(German); // nothing stored: the built-in German texts
    QAction* english = main->Sprache1->actions().first();
    QAction* german = main->Sprache1->actions().last();
    ASSERT_EQ(german->text(), QStringLiteral("Deu_Kovin"));

    german->trigger();
    EXPECT_EQ(IniFile(SettingsFileName()).ReadString("Main", "Languagefile", ""), "Deu_Kovin.lng");
    EXPECT_TRUE(German);
    EXPECT_TRUE(aboutText().contains(QStringLiteral("Datenerfassung für")));
    EXPECT_TRUE(MixedUnitsWarning().startsWith(QStringLiteral("ACHTUNG")));
    OpenHelpTopic(QStringLiteral("Diagramm"));
    EXPECT_EQ(ReadAll(opened).trimmed(), (ProgramDir + "Hilfe/Diagramm.pdf").toLocal8Bit());

    // The German file has named the items; at a first start the English one still
    // carries the file's name.
    EXPECT_EQ(english->text(), QStringLiteral("English"));
    // Puts the file name back as the caption, so the choice is made as at a first start.
    english->setText(QStringLiteral("Eng_Kovin"));
    english->trigger();
    EXPECT_EQ(LanguageName, QStringLiteral("ENG_KOVIN"));
    EXPECT_FALSE(German);
    EXPECT_TRUE(aboutText().contains(QStringLiteral("Data acquisition for")));
    EXPECT_TRUE(MixedUnitsWarning().startsWith(QStringLiteral("ATTENTION")));
    OpenHelpTopic(QStringLiteral("Diagramm"));
    EXPECT_EQ(ReadAll(opened).trimmed(), (ProgramDir + "Hilfe/Diagramm_GB.pdf").toLocal8Bit());
    // PATH is restored for the tests after this one.
    qputenv("PATH", oldPath);
    main->hide();
}

// Qt's own dialogs follow the file: English with the English file, German again after.
TEST_F(Manager, QtDialogsFollowTheLanguage) {
    WriteAll(file("Deu_Kovin.lng"), "[D]\r\n");
    WriteAll(file("Eng_Kovin.lng"), "[E]\r\n");
    auto cancel = [] {
        // The non-native dialog builds Qt's own widgets, whose button texts can be read.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList texts;
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            texts << b->text();
        return texts;
    };
    // Loading the English file switches Qt's own translations too, and loading the German one
    // switches them back.
    lang->LoadLanguageFile(QStringLiteral("Eng_Kovin.lng"));
    EXPECT_TRUE(cancel().contains(QStringLiteral("Cancel")));
    lang->LoadLanguageFile(QStringLiteral("Deu_Kovin.lng"));
    EXPECT_TRUE(cancel().contains(QStringLiteral("Abbrechen")));
}

} // namespace
