/*
 * Builds the configuration dialog and runs it. ShowConfiguration creates the dialog first and uses
 * it only to exclude it from the open-window check. It refuses when OtherFormsOpen finds another
 * shown window. Otherwise it fills the controls from the global settings, runs the dialog modally,
 * and then compares every control with its global. Only when something differs and the user
 * confirms does it copy the values back and write the settings file. When shown, the dialog
 * translates its texts before it centres itself, so it is placed at its translated size.
 */
#include "acquisition/forms/FormKonfig.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/Settings.h"
#include "acquisition/forms/CurrencyEdit.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/DirectoryEdit.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormMain.h"
#include "common/Helpers.h"
#include "platform/IniFile.h"
#include "platform/StrHolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QGroupBox* frame(QWidget* parent, const char* name) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

// Both O2 edits share this display format and a fixed 90-pixel width.
TCurrencyEdit* numberEdit(QWidget* parent, const char* name) {
    auto* e = new TCurrencyEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDisplayFormat(1, QStringLiteral(" Vol %"));
    e->setFixedWidth(90);
    return e;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Popups, tool tips and the desktop widget are not windows of their own, so they never count.
// Every other window type does.
bool isForm(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// A window counts only if it is not the dialog being opened, it is shown, its "tag" property reads
// 0 (an unset property also reads 0), and it is neither the main window nor any configuration
// dialog. For example, a visible window with tag 2 returns false.
bool countsAsOpen(const QWidget* w, bool shown, const QWidget* dialog) {
    if (w == dialog || !shown || w->property("tag").toInt() != 0) return false;
    const QString name = w->objectName();
    return name != QLatin1String("FormMain") && name != QLatin1String("FormKonfig");
}

} // namespace

TFormKonfig::TFormKonfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormKonfig"));
    setWindowTitle(QStringLiteral("Programmkonfiguration"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Entry 0 is the question ShowConfiguration asks, by that index, before it stores a change.
    T = new TStrHolder(this, QStringLiteral("T"),
                       {QStringLiteral("Neue Einstellungen speichern ?"), QStringLiteral("1"),
                        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                        QStringLiteral("6"), QStringLiteral("7")});

    GroupBox1 = frame(this, "GroupBox1");
    auto* g1 = new QVBoxLayout(GroupBox1);
    g1->addWidget(
        label(GroupBox1, "Label1",
              QStringLiteral("Mit dem Standard-Datenpfad legen Sie\nden Pfad für den Dateidialog fest.")));
    g1->addWidget(label(GroupBox1, "Label2", QStringLiteral("Standard-Datenpfad")));
    EditDatendir = new TDirectoryEdit(GroupBox1);
    EditDatendir->setObjectName(QStringLiteral("EditDatendir"));
    EditDatendir->setMinimumWidth(320);
    g1->addWidget(EditDatendir);

    GroupBox2 = frame(this, "GroupBox2");
    auto* g2 = new QGridLayout(GroupBox2);
    g2->addWidget(label(GroupBox2, "Label3",
                        QStringLiteral("Bei Datenspeicherung \"Nur Betrieb\", werden \n"
                                       "Datensätze nur dann gespeichert, wenn die O2-Aktivitätsgrenze\n"
                                       "unterschritten wird.")),
                  0, 0, 1, 3);
    g2->addWidget(label(GroupBox2, "Label4", QStringLiteral("O2 Aktivitätsgrenze")), 1, 0);
    EditO2 = numberEdit(GroupBox2, "EditO2");
    g2->addWidget(EditO2, 1, 1);
    g2->setColumnStretch(2, 1);

    GroupBox3 = frame(this, "GroupBox3");
    auto* g3 = new QGridLayout(GroupBox3);
    g3->addWidget(label(GroupBox3, "Label5",
                        QStringLiteral("Mit Anzeige in mg/m³ legen Sie die Umrechnung der \n"
                                       "Konzentrationen für die toxischen Gase fest.")),
                  0, 0, 1, 3);
    CB_mg = checkBox(GroupBox3, "CB_mg", QStringLiteral("Anzeige in  mg/m³"));
    g3->addWidget(CB_mg, 1, 0, 1, 3);
    CBBezug = checkBox(GroupBox3, "CBBezug", QStringLiteral("O2-Bezugrechnung"));
    g3->addWidget(CBBezug, 2, 0, 1, 3);
    g3->addWidget(label(GroupBox3, "Label6", QStringLiteral("O2 Bezugswert")), 3, 0);
    EditBezugO2 = numberEdit(GroupBox3, "EditBezugO2");
    g3->addWidget(EditBezugO2, 3, 1);
    CBbonus = checkBox(GroupBox3, "CBbonus", QStringLiteral("Bonusrechnung erlauben"));
    g3->addWidget(CBbonus, 4, 0, 1, 3);
    g3->addWidget(label(GroupBox3, "Label7",
                        QStringLiteral("ACHTUNG : in Tabellen keine Einheiten mischen !\n"
                                       "Diagrammprofile passend einstellen")),
                  5, 0, 1, 3);
    g3->setColumnStretch(2, 1);

    BtHilfe = new QToolButton(this);
    BtHilfe->setObjectName(QStringLiteral("BtHilfe"));
    BtHilfe->setIcon(ToolIcon(ToolImage::Help));
    BtHilfe->setToolTip(QStringLiteral("Hilfe aufrufen"));
    BtHilfe->setFixedSize(25, 25);
    connect(BtHilfe, &QToolButton::clicked, this, &TFormKonfig::BtHilfeClick);
    OKBtn = new QPushButton(QStringLiteral("Schließen"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtHilfe);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    column->addWidget(GroupBox3);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
}

void TFormKonfig::showEvent(QShowEvent* event) {
    // The base event runs first; FormShow then translates the texts, and only after that are the
    // size and position computed.
    QDialog::showEvent(event);
    FormShow();
    // Centred at the size of its translated texts: an English dialog is narrower.
    layout()->activate();
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TFormKonfig::FormShow() {
    TranslateForm(this);
}

void TFormKonfig::BtHilfeClick() {
    OpenHelpTopic(QStringLiteral("Konfiguration"));
}

// A top-level window that does not count by itself, such as the main window, is still searched for
// MDI children, so an open child window blocks the dialog.
bool OtherFormsOpen(QWidget* Dialog) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isForm(w)) continue;
        if (countsAsOpen(w, w->isVisible(), Dialog)) return true;
        // The MDI children are forms of their own inside the main window's client area;
        // a child counts as shown while its frame is, even when minimised (which hides
        // the child inside).
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList()) {
                // A subwindow may hold no widget. The child's visibility is taken from its frame
                // relative to the top-level window, not from the child itself.
                QWidget* child = sub->widget();
                if (child && countsAsOpen(child, sub->isVisibleTo(w), Dialog)) return true;
            }
    }
    return false;
}

void ShowConfiguration() {
    // The unique_ptr frees the dialog on both the refusal return and the normal return.
    auto dialog = std::make_unique<TFormKonfig>(nullptr);
    if (OtherFormsOpen(dialog.get())) {
        // Uses entry 6 of the main window's strings, or the German text when the main window does
        // not exist.
        ShowInfo(FormMain ? FormMain->T->Strings.value(6)
                          : QStringLiteral("Bitte schliessen Sie zuerst alle geöffneten Unterfenster!"));
        return;
    }
    TFormKonfig& d = *dialog;
    // The controls start from the same globals they are compared with after exec, so an untouched
    // dialog counts as unchanged.
    d.EditO2->SetValue(ActivityO2);
    d.EditDatendir->SetText(DataPath);
    d.CB_mg->setChecked(ShowMg);
    d.CBBezug->setChecked(O2Reference);
    d.EditBezugO2->SetValue(O2ReferenceValue);
    d.CBbonus->setChecked(BonusAllowed);

    d.exec(); // how it was closed does not matter

    // Any single difference is enough. For example, the O2 limit changed from 10.0 to 12.0 with
    // everything else left alone still leads to the question.
    const bool changed = d.EditO2->Value() != ActivityO2 || d.EditDatendir->Text() != DataPath ||
                         d.CB_mg->isChecked() != ShowMg || d.CBBezug->isChecked() != O2Reference ||
                         d.EditBezugO2->Value() != O2ReferenceValue || d.CBbonus->isChecked() != BonusAllowed;
    // With no change, or with a "no" answer, every global stays as it was and nothing is written.
    if (!changed || !AskYesNo(d.T->Strings.value(0))) return;
    ActivityO2 = d.EditO2->Value();
    DataPath = AddBackslash(d.EditDatendir->Text());
    ShowMg = d.CB_mg->isChecked();
    O2Reference = d.CBBezug->isChecked();
    BonusAllowed = d.CBbonus->isChecked();
    O2ReferenceValue = d.EditBezugO2->Value();
    // Only IniFileError is caught here; any other exception leaves this function.
    try {
        WriteSettings();
    } catch (const IniFileError&) {
        ShowCaughtError(); // the new values stay in memory
    }
}
