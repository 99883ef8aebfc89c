#pragma once
// The language manager: reads the language settings and file, keeps the file's
// sections, translates the forms, fills the main window's "Sprache" menu, and, started
// with "-CL", collects the forms' texts and is the editor that saves them as a language
// file. Its own texts are not translated.
#include "acquisition/core/LanguageStore.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QFileDialog;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;

// Set by "-CL": the collector runs at every translation (kept with the form variables).
extern bool& CollectTexts;
// The first translation has read the language settings.
extern bool& LanguageLoaded;
// The language file in use is the English one (the German one, or none, gives the
// built-in German texts); `German` and the English help follow it.
extern bool& EnglishLoaded;

class TFormlang : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormlang(QWidget* parent = nullptr);

    QListWidget* FormList;
    QSplitter* Splitter1;
    QPlainTextEdit* Memo;
    QMenu* Datei1;
    QAction* ffnen1;
    QAction* Speichernals1;
    QAction* Speichernals2;
    QAction* N1;
    QAction* Ende1;
    QMenu* Text1;
    QAction* MnUpdate;
    QMenu* Liste1;
    QAction* Eintraglschen1;
    // Made at their first use: building a file dialog costs the program's start.
    QFileDialog* OpenDialogx = nullptr;
    QFileDialog* SaveDialog = nullptr;

    QString FProgramDir;
    int FFormIndex = 0;
    QString FLanguageFile = QStringLiteral("GERMAN");
    bool FMemoChanged = false;
    // The program's parameters without its name (tests set their own).
    QStringList CommandLine;

    // The sections; FormList shows their names in the same order.
    const TLanguageStore& Store() const { return FStore; }

    void LoadLanguageSettings();
    void LoadLanguageFile(const QString& Name);
    void ProcessForm(QWidget* Form);
    void ApplyFormTexts(QWidget* Form);
    void CollectFormTexts(QWidget* Form);
    void ListLanguageFiles(QStringList& List) const;
    void StoreLanguageFile(const QString& Name);
    // Through a replace: when the write fails, the reason is shown and the old file
    // and the sections stay.
    bool SaveLanguageFile(const QString& Name);

    void LangMenueHandler(QAction* Sender);
    void FormListClick();
    void MemoChange();
    void ffnen1Click();
    void Speichernals1Click();
    void Speichernals2Click();
    void Ende1Click();
    void MnUpdateClick();
    void Eintraglschen1Click();

private:
    void refreshList();
    int selectedSection() const;

    TLanguageStore FStore;
};

void TranslateForm(QWidget* Form);
void BuildLanguageMenu(QWidget* Form);
void SelectLanguage(QWidget* MainForm, const QString& Caption);
