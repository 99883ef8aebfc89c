/*
 * Shows the terms of use as a fixed-size modal dialog with one list line per text line. The
 * constructor fills the list with the built-in lines and centres the dialog on its screen, then
 * FormCreate replaces them with the lines of the language's terms file when that file opens.
 * ShowDisclaimer creates the dialog on the stack and runs it modally.
 */
#include "acquisition/forms/FormDisclaim.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "common/Helpers.h"
#include "platform/Codec.h"
#include "platform/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// What the list holds when no terms file is found.
const char* const BuiltInTerms[] = {
    "Nutzungsbedingungen / Terms of use",
    "",
    "KOVIN zeichnet Messwerte von Rauchgasanalysatoren auf.",
    "Die Software wird ohne Gewähr bereitgestellt.",
    "KOVIN records the readings of flue gas analysers.",
    "The software is provided without any warranty.",
};

} // namespace

TFormDisclaim::TFormDisclaim(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormDisclaim"));
    setWindowTitle(QStringLiteral("Nutzungsbestimmungen HVL-Elektronik"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(560, 400);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ListBox1 = new QListWidget(Panel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (const char* line : BuiltInTerms)
        ListBox1->addItem(QString::fromUtf8(line));
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(ListBox1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    // Moves the dialog so that its centre meets the centre of the screen's free area; without a
    // screen it stays where it is.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormCreate();
}

void TFormDisclaim::FormCreate() {
    // The language settings are read again, so that German follows the current choice.
    if (Formlang) Formlang->LoadLanguageSettings();
    const QString name = German ? QStringLiteral("Disclaim_de.txt") : QStringLiteral("Disclaim_en.txt");
    // A name without a folder: looked for in the working folder, as the program always has.
    const QString path = FindFileNoCase(AddBackslash(QDir::currentPath()), name);
    QFile file(path);
    // On failure the built-in lines filled in by the constructor stay in the list.
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), file.errorString()));
        return;
    }
    // The file is decoded as Windows-1252 and split at CRLF, CR or LF, so mixed line ends still
    // give one item per line. Example: "a\r\nb\r\n" splits into "a", "b" and "", and the empty
    // last item is dropped.
    QStringList lines = FromWin1252(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast(); // the last line's end
    ListBox1->clear();
    ListBox1->addItems(lines);
}

void ShowDisclaimer() {
    // exec blocks until the dialog closes, and the object is destroyed when the function returns.
    TFormDisclaim form(nullptr);
    form.exec();
}
