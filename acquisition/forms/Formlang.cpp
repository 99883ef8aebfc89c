/*
 * Manages the language texts: a store of sections, each named after a form's base name and holding
 * that form's text lines. The list shows the sections and the memo edits the current one's lines.
 * TranslateForm is the entry point: its first call reads the language settings, and each form is
 * then processed. Processing builds the language menu for the main window, collects texts when
 * collection is on, and applies the section's lines when the form has one. Memo edits reach the
 * store only through "Updaten" or just before a save.
 */
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/FormTexts.h"
#include "acquisition/core/LanguageEntry.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/KovinApplication.h"
#include "acquisition/forms/WidgetTextAccess.h"
#include "common/Helpers.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>

TFormlang::TFormlang(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Formlang"));
    setWindowTitle(QStringLiteral("Sprachverwaltung"));
    // Stays above the other windows, centred on the primary screen.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(689, 473);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Splitter1 = new QSplitter(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    FormList = new QListWidget(Splitter1);
    FormList->setObjectName(QStringLiteral("FormList"));
    Memo = new QPlainTextEdit(Splitter1);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list starts 147 px wide, the memo gets the rest and takes any extra width.
    Splitter1->setSizes({147, 689 - 147});
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);

    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Datei1 = menuBar()->addMenu(QStringLiteral("Datei"));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    ffnen1 = item(Datei1, "ffnen1", QStringLiteral("Öffnen"));
    Speichernals1 = item(Datei1, "Speichernals1", QStringLiteral("Speichern"));
    Speichernals2 = item(Datei1, "Speichernals2", QStringLiteral("Speichern als"));
    N1 = Datei1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Ende1 = item(Datei1, "Ende1", QStringLiteral("Ende"));
    Text1 = menuBar()->addMenu(QStringLiteral("Text"));
    Text1->setObjectName(QStringLiteral("Text1"));
    MnUpdate = item(Text1, "MnUpdate", QStringLiteral("Updaten"));
    Liste1 = menuBar()->addMenu(QStringLiteral("Liste"));
    Liste1->setObjectName(QStringLiteral("Liste1"));
    Eintraglschen1 = item(Liste1, "Eintraglschen1", QStringLiteral("Eintrag löschen"));

    // The program folder serves for language names without a '/', for listing the .lng files and
    // as the file dialogs' start folder.
    FProgramDir = ProgramDir;

    const QStringList args = QCoreApplication::arguments();
    // The arguments without the program's own name.
    CommandLine = args.mid(1);

    // Clicking the already current section reloads its lines from the store, dropping memo edits
    // not yet updated.
    connect(FormList, &QListWidget::itemClicked, this, &TFormlang::FormListClick);
    // Whatever makes a section current (mouse, arrow keys, typing its name) shows its
    // lines, so "Updaten" never writes one section's lines into another.
    connect(FormList, &QListWidget::currentRowChanged, this, &TFormlang::FormListClick);
    connect(Memo, &QPlainTextEdit::textChanged, this, &TFormlang::MemoChange);
    connect(ffnen1, &QAction::triggered, this, &TFormlang::ffnen1Click);
    connect(Speichernals1, &QAction::triggered, this, &TFormlang::Speichernals1Click);
    connect(Speichernals2, &QAction::triggered, this, &TFormlang::Speichernals2Click);
    connect(Ende1, &QAction::triggered, this, &TFormlang::Ende1Click);
    connect(MnUpdate, &QAction::triggered, this, &TFormlang::MnUpdateClick);
    connect(Eintraglschen1, &QAction::triggered, this, &TFormlang::Eintraglschen1Click);
}

// Rows are added in store order, so a list row equals its section's index.
void TFormlang::refreshList() {
    FormList->clear();
    for (const TLanguageSection& s : FStore.Sections)
        FormList->addItem(s.Name);
}

int TFormlang::selectedSection() const {
    const int row = FormList->currentRow();
    // -1 when nothing is current or the row is beyond the store.
    return FormList->currentItem() && row >= 0 && row < FStore.Sections.size() ? row : -1;
}

// The name comes from three places in order: the settings file, then a first argument of ENGLISH
// or GERMAN, then every "-L" argument. The last one found wins, e.g. "ENGLISH -Lx.lng" ends with
// x.lng.
void TFormlang::LoadLanguageSettings() {
    FLanguageFile = IniFile(SettingsFileName())
                        .ReadString(QStringLiteral("Main"), QStringLiteral("Languagefile"), QString());
    if (!CommandLine.isEmpty()) {
        const QString first = UpperGermanAscii(CommandLine.first());
        if (first == QLatin1String("ENGLISH") || first == QLatin1String("GERMAN"))
            FLanguageFile = first + QLatin1String(".LNG");
    }
    for (const QString& p : CommandLine) {
        const QString up = UpperGermanAscii(p);
        // Arguments are compared after UpperGermanAscii, so the option check applies to the
        // converted text; "-L" takes up to 200 characters after its two letters, unconverted.
        if (up == QLatin1String("-CL"))
            CollectTexts = true;
        else if (up.left(2) == QLatin1String("-L"))
            FLanguageFile = p.mid(2, 200);
    }
    if (HasNonBlank(FLanguageFile) && !FLanguageFile.contains(u'/'))
        FLanguageFile = FProgramDir + FLanguageFile;
    // An empty name loads no file, and EnglishLoaded keeps its value.
    if (!FLanguageFile.isEmpty()) LoadLanguageFile(FLanguageFile);
    // The language is the file in use, whatever name chose it ("GERMAN.LNG",
    // "Deu_Kovin.lng", a menu caption not yet translated); without one the windows
    // keep their German texts.
    German = !EnglishLoaded;
    setWindowTitle(FLanguageFile);
    // With collection on, the window shows itself at once.
    if (CollectTexts) {
        show();
        raise();
    }
}

void TFormlang::LoadLanguageFile(const QString& Name) {
    // The configured name only chooses the language; the file is found in the working
    // folder.
    const QString file = CharAt(Name, int(Name.lastIndexOf(u'/')) + 2) == u'E'
                             ? QStringLiteral("Eng_Kovin.lng")
                             : QStringLiteral("Deu_Kovin.lng");
    const bool english = file.startsWith(u'E');
    // On a failed load nothing changes: flags, list, memo and Qt translations stay as they were.
    if (!FStore.LoadFile(FindFileNoCase(QDir::currentPath() + u'/', file))) return;
    EnglishLoaded = english;
    German = !english;
    refreshList();
    if (!FStore.Sections.isEmpty()) FormList->setCurrentRow(0);
    // Also called directly, so the memo is cleared when the file has no sections and setCurrentRow
    // sends no signal.
    FormListClick();
    // Qt's own dialogs speak the language of the file.
    if (english)
        RemoveQtTranslations();
    else
        InstallQtTranslations();
}

void TFormlang::ProcessForm(QWidget* Form) {
    // FFormIndex is shared with CollectFormTexts, which creates the section when it is -1.
    // Collecting before applying lets a form new to the store get its freshly collected lines
    // applied in the same pass.
    FFormIndex = FStore.IndexOf(FormBaseName(Form->objectName()));
    // The menu is built before the texts are applied, while its caption still reads "Sprache".
    BuildLanguageMenu(Form);
    if (CollectTexts) CollectFormTexts(Form);
    if (FFormIndex >= 0) ApplyFormTexts(Form);
}

void TFormlang::ApplyFormTexts(QWidget* Form) {
    const int i = FStore.IndexOf(FormBaseName(Form->objectName()));
    if (i < 0) return;
    TWidgetTextAccess access;
    const QStringList lines = FStore.Sections.at(i).Lines; // a copy: applying may add menu items, never lines
    ApplyTextLines(Form, lines, access);
}

void TFormlang::CollectFormTexts(QWidget* Form) {
    if (FFormIndex < 0) {
        // The section is appended to store and list at the same position, keeping row equal to
        // index.
        FStore.Sections.append({FormBaseName(Form->objectName()), {}});
        FormList->addItem(FStore.Sections.last().Name);
        FFormIndex = int(FStore.Sections.size()) - 1;
    }
    TWidgetTextAccess access;
    ::CollectFormTexts(Form, FStore.Sections[FFormIndex].Lines, access);
}

void TFormlang::ListLanguageFiles(QStringList& List) const {
    // Sorted by name, as the Windows file system lists them. The ending is compared
    // here rather than by a name filter, whose pattern costs the main window's showing.
    const QDir dir(FProgramDir);
    // Every kind of entry is listed, hidden and system ones included, then filtered by the ending.
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name | QDir::IgnoreCase))
        if (name.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive)) List << name;
}

void TFormlang::StoreLanguageFile(const QString& Name) {
    // The same key LoadLanguageSettings reads first.
    IniFile(SettingsFileName()).WriteString(QStringLiteral("Main"), QStringLiteral("Languagefile"), Name);
}

bool TFormlang::SaveLanguageFile(const QString& Name) {
    QString error;
    // On failure the store's error text is shown and false is returned.
    if (FStore.SaveFile(Name, &error)) return true;
    ShowError(error);
    return false;
}

void TFormlang::LangMenueHandler(QAction* Sender) {
    // The action's text is the file name without ".lng".
    SelectLanguage(FormMain, Sender->text());
}

void TFormlang::FormListClick() {
    // Signals are blocked so filling the memo does not count as an edit; the flag is then reset.
    Memo->blockSignals(true);
    Memo->clear();
    const int i = selectedSection();
    if (i >= 0) Memo->setPlainText(FStore.Sections.at(i).Lines.join(u'\n'));
    Memo->blockSignals(false);
    FMemoChanged = false;
}

void TFormlang::MemoChange() {
    FMemoChanged = true;
}

void TFormlang::MnUpdateClick() {
    const int i = selectedSection();
    if (i < 0) {
        ShowInfo(QStringLiteral("Kein Formular gewählt"));
        return;
    }
    const QString text = Memo->toPlainText();
    // An empty memo gives no lines rather than one empty line. Example: "a\nb" gives two lines.
    FStore.Sections[i].Lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    FMemoChanged = false;
}

void TFormlang::Eintraglschen1Click() {
    const int i = selectedSection();
    if (i < 0) return;
    // Store and list lose the same index. Blocked signals keep the memo's text, but with no
    // section current "Updaten" then reports that none is chosen.
    FStore.Sections.removeAt(i);
    FormList->blockSignals(true);
    delete FormList->takeItem(i);
    FormList->setCurrentRow(-1);
    FormList->blockSignals(false);
}

void TFormlang::ffnen1Click() {
    // The dialog is created once and reused, so it keeps its last folder.
    if (!OpenDialogx) {
        OpenDialogx = new QFileDialog(this);
        OpenDialogx->setObjectName(QStringLiteral("OpenDialogx"));
        OpenDialogx->setOption(QFileDialog::DontUseNativeDialog);
        OpenDialogx->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialogx->setFileMode(QFileDialog::ExistingFile);
        OpenDialogx->setNameFilters(
            {QStringLiteral("Sprach-Datei -*.lng (*.lng)"), QStringLiteral("Alle Dateien (*)")});
        OpenDialogx->setDefaultSuffix(QStringLiteral("txt"));
        OpenDialogx->setDirectory(FProgramDir);
    }
    // Preselects the file in use.
    if (!FLanguageFile.isEmpty()) OpenDialogx->selectFile(FLanguageFile);
    if (OpenDialogx->exec() == QDialog::Accepted && !OpenDialogx->selectedFiles().isEmpty()) {
        FLanguageFile = OpenDialogx->selectedFiles().first();
        LoadLanguageFile(FLanguageFile);
    }
    setWindowTitle(FLanguageFile);
}

void TFormlang::Speichernals1Click() {
    // Pending memo edits are written into the store first, then everything is saved under the
    // current name.
    if (FMemoChanged) MnUpdateClick();
    SaveLanguageFile(FLanguageFile);
}

void TFormlang::Speichernals2Click() {
    if (FMemoChanged) MnUpdateClick();
    if (!SaveDialog) {
        SaveDialog = new QFileDialog(this);
        SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
        SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog->setDirectory(FProgramDir);
    }
    if (!FLanguageFile.isEmpty()) SaveDialog->selectFile(FLanguageFile);
    // A cancelled dialog saves nothing and keeps the name.
    if (SaveDialog->exec() == QDialog::Accepted && !SaveDialog->selectedFiles().isEmpty()) {
        FLanguageFile = SaveDialog->selectedFiles().first();
        SaveLanguageFile(FLanguageFile);
    }
    setWindowTitle(FLanguageFile);
}

void TFormlang::Ende1Click() {
    // Only hides the window; the store and the name stay for later translations.
    hide();
}

void TranslateForm(QWidget* Form) {
    // Without a language manager no form is translated.
    if (!Formlang) return;
    if (!LanguageLoaded) {
        Formlang->LoadLanguageSettings();
        LanguageLoaded = true;
    }
    Formlang->ProcessForm(Form);
}

void BuildLanguageMenu(QWidget* Form) {
    auto* main = qobject_cast<QMainWindow*>(Form);
    // Acts only on the main window. Only an empty "Sprache" menu is filled, so repeated
    // translations never add entries twice.
    if (!main || Form != FormMain || !Formlang) return;
    const QList<QMenuBar*> bars = main->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly);
    for (qsizetype b = bars.size() - 1; b >= 0; --b) {
        const QList<QAction*> top = bars.at(b)->actions();
        for (qsizetype t = top.size() - 1; t >= 0; --t) {
            QMenu* menu = top.at(t)->menu();
            if (!menu || top.at(t)->text() != QLatin1String("Sprache") || !menu->actions().isEmpty())
                continue;
            QStringList files;
            Formlang->ListLanguageFiles(files);
            // Entries are appended from the last listed file to the first, each named "MnSprache"
            // plus its list index.
            for (qsizetype k = files.size() - 1; k >= 0; --k) {
                const qsizetype dot = files.at(k).indexOf(QLatin1String(".lng"));
                // The ending is matched case-sensitively here, so a name ending ".LNG" passes the
                // listing but is skipped unless ".lng" appears elsewhere in it.
                if (dot < 0) continue;
                auto* item = new QAction(files.at(k).left(dot), Form);
                item->setObjectName(QStringLiteral("MnSprache") + QString::number(k));
                // With Formlang as the context, the connection ends when the language manager is
                // destroyed.
                QObject::connect(item, &QAction::triggered, Formlang,
                                 [item] { Formlang->LangMenueHandler(item); });
                menu->addAction(item);
            }
        }
    }
}

void SelectLanguage(QWidget* MainForm, const QString& Caption) {
    LanguageName = UpperGermanAscii(Caption);
    WriteSettings();
    // The chosen name is stored and the settings reloaded; command-line language arguments still
    // override it in LoadLanguageSettings.
    Formlang->StoreLanguageFile(Caption + QLatin1String(".lng"));
    Formlang->LoadLanguageSettings();
    if (MainForm) TranslateForm(MainForm);
}
