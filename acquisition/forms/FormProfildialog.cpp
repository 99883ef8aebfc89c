/*
 * Builds a fixed-size dialog for editing one diagram profile row: a measurement picked from a
 * list, its number shown read-only, a scale range with unit labels, and a colour. EditProfileEntry
 * loads the table's current row into a fresh dialog, runs it modally, and on OK writes the fields
 * back between Edit and Post. Picking a measurement by hand updates the number, the units and,
 * when both bounds are zero, the default scale. The global FormProfildialog points at the running
 * dialog and gets its old value back afterwards, also when an exception passes through.
 */
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/ShownFont.h"

#include "acquisition/core/Settings.h"
#include "acquisition/forms/ScaleEdit.h"
#include "acquisition/reports/ProfileMeasurements.h"
#include "acquisition/reports/ProfileTable.h"
#include "platform/dbf/DbfTable.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {

// Places the label by its top-left corner only; its size comes later from adjustSize, once the
// text is final.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    return l;
}

} // namespace

TFormProfildialog::TFormProfildialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormProfildialog"));
    setWindowTitle(QStringLiteral("Diagrammprofil"));
    // The fixed size fits the absolute geometries below: the buttons end at 140+28=168 within 176,
    // and EditNr ends at 208+57=265 within 275.
    setFixedSize(275, 176);
    QFont bold = font();
    bold.setBold(true);

    LabelMesswert = label(this, "Label1", QStringLiteral("Messwert"), 8, 12);
    EditMesswert = new QComboBox(this);
    EditMesswert->setObjectName(QStringLiteral("EditMesswert"));
    EditMesswert->addItems(ProfileMeasurementNames());
    EditMesswert->setMaxVisibleItems(17);
    SetFontWhenShown(EditMesswert, bold);
    EditMesswert->setGeometry(80, 8, 121, 24);
    EditNr = new QLineEdit(this);
    EditNr->setObjectName(QStringLiteral("EditNr"));
    EditNr->setReadOnly(true);
    // EditNr only mirrors the list index, so it takes no focus and tabbing skips it; the grey base
    // marks it as not editable.
    EditNr->setFocusPolicy(Qt::NoFocus);
    {
        QPalette pal = EditNr->palette();
        pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        EditNr->setPalette(pal);
    }
    EditNr->setGeometry(208, 8, 57, 24);

    LabelMin = label(this, "Label2", QStringLiteral("Skala von"), 8, 44);
    EditMin = new TScaleEdit(this);
    EditMin->setObjectName(QStringLiteral("EditMin"));
    SetFontWhenShown(EditMin, bold);
    EditMin->setGeometry(80, 40, 121, 24);
    Labeleinh1 = label(this, "Labeleinh1", QString(), 208, 44);
    Labeleinh1->setMinimumWidth(60);

    LabelMax = label(this, "Label3", QStringLiteral("Skala bis"), 8, 76);
    EditMax = new TScaleEdit(this);
    EditMax->setObjectName(QStringLiteral("EditMax"));
    SetFontWhenShown(EditMax, bold);
    EditMax->setGeometry(80, 72, 121, 24);
    Labeleinh2 = label(this, "Labeleinh2", QString(), 208, 76);
    Labeleinh2->setMinimumWidth(60);

    LabelFarbe = label(this, "Label4", QStringLiteral("Farbe"), 8, 108);
    Shapecolor = new QLabel(this);
    Shapecolor->setObjectName(QStringLiteral("Shapecolor"));
    Shapecolor->setFrameShape(QFrame::Box);
    Shapecolor->setAutoFillBackground(true);
    Shapecolor->setGeometry(80, 104, 121, 24);
    RxSpeedButton2 = new QToolButton(this);
    RxSpeedButton2->setObjectName(QStringLiteral("RxSpeedButton2"));
    RxSpeedButton2->setText(QStringLiteral("..."));
    RxSpeedButton2->setGeometry(208, 104, 25, 24);

    BtOk = new QPushButton(QStringLiteral("OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtOk->setGeometry(56, 140, 89, 28);
    BtAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    BtAbbruch->setObjectName(QStringLiteral("BtAbbruch"));
    BtAbbruch->setGeometry(152, 140, 89, 28);

    // Black is the start colour, so FColor and the swatch agree before a row is loaded.
    SetColor(Qt::black);

    // The user's choice only: selecting by code runs no change handler.
    connect(EditMesswert, &QComboBox::activated, this, &TFormProfildialog::EditMesswertChange);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFormProfildialog::RxSpeedButton2Click);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtAbbruch, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the English captions unless the program speaks German.
    if (!German) {
        setWindowTitle(QStringLiteral("Diagram profile"));
        LabelMesswert->setText(QStringLiteral("Value"));
        LabelMin->setText(QStringLiteral("From"));
        LabelMax->setText(QStringLiteral("To"));
        LabelFarbe->setText(QStringLiteral("Color"));
        BtAbbruch->setText(QStringLiteral("Cancel"));
    }
    // Runs after the possible English captions, so each label fits its final text.
    for (QLabel* l : {LabelMesswert, LabelMin, LabelMax, LabelFarbe})
        l->adjustSize();

    // rect() is already fixed by setFixedSize, so this centres the dialog; without a primary
    // screen the window system picks the place.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// FColor is what Color() returns; the swatch shows it as its Window colour, which
// autoFillBackground paints.
void TFormProfildialog::SetColor(const QColor& Color) {
    FColor = Color;
    QPalette pal = Shapecolor->palette();
    pal.setColor(QPalette::Window, Color);
    Shapecolor->setPalette(pal);
}

// The stored number is the list index: picking the third entry shows 2. The units are set first,
// then the scale.
void TFormProfildialog::EditMesswertChange() {
    EditNr->setText(QString::number(EditMesswert->currentIndex()));
    UpdateUnitLabels();
    ApplyDefaultScale();
}

void TFormProfildialog::UpdateUnitLabels() {
    // Both unit labels show the same unit, chosen by the index and by ShowMg.
    const QString unit = ProfileUnit(EditMesswert->currentIndex(), ShowMg);
    Labeleinh1->setText(unit);
    Labeleinh2->setText(unit);
    Labeleinh1->adjustSize();
    Labeleinh2->adjustSize();
}

void TFormProfildialog::ApplyDefaultScale() {
    // Only a 0..0 range counts as unset; it takes the default for the index when one exists, and
    // any other range stays.
    if (EditMin->Value() == 0 && EditMax->Value() == 0) {
        if (const auto scale = DefaultProfileScale(EditMesswert->currentIndex())) {
            EditMin->SetValue(scale->Von);
            EditMax->SetValue(scale->Bis);
        }
    }
    // Keeps the bounds ordered: a range from 50 to 10 becomes 10 to 50.
    if (EditMin->Value() > EditMax->Value()) {
        const double low = EditMax->Value();
        EditMax->SetValue(EditMin->Value());
        EditMin->SetValue(low);
    }
}

void TFormProfildialog::RxSpeedButton2Click() {
    if (!ColorDialog) { // made at its first use: building one costs the start
        ColorDialog = new QColorDialog(this);
        ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
        ColorDialog->setOptions(QColorDialog::DontUseNativeDialog); // solid colours only: no alpha
    }
    // The dialog is reused, so it starts from the current colour each time; Cancel leaves FColor
    // as it was.
    ColorDialog->setCurrentColor(FColor);
    if (ColorDialog->exec() == QDialog::Accepted) SetColor(ColorDialog->selectedColor());
}

// Returns true only when the user pressed OK and the row was posted; false when there is no
// browsable row or on Cancel. Exceptions pass on after cleanup.
bool EditProfileEntry(TDbfTable& Table) {
    // An empty grid has no row to load.
    if (!Table.Active() || Table.State() != TDbfState::Browse || Table.RecNo() < 1) return false;
    // The old global value is kept, so it can be put back on both exits.
    TFormProfildialog* const unseen = FormProfildialog;
    auto* dialog = new TFormProfildialog(QApplication::activeWindow());
    FormProfildialog = dialog;
    bool written = false;
    try {
        const int messwert = Table.FieldByName(QStringLiteral("Messwert")).AsInteger();
        // EditNr gets the stored number even when it lies outside the list.
        dialog->EditNr->setText(QString::number(messwert));
        // A number outside the list selects nothing.
        dialog->EditMesswert->setCurrentIndex(messwert >= 0 && messwert < ProfileMeasurementCount ? messwert
                                                                                                  : -1);
        dialog->EditMin->SetValue(Table.FieldByName(QStringLiteral("Von")).AsFloat());
        dialog->EditMax->SetValue(Table.FieldByName(QStringLiteral("Bis")).AsFloat());
        const QString unit = Table.FieldByName(QStringLiteral("Einheit")).AsString();
        dialog->Labeleinh1->setText(unit);
        dialog->Labeleinh2->setText(unit);
        dialog->SetColor(ProfileColor(Table.FieldByName(QStringLiteral("Farbe")).AsInteger()));
        // Recomputes the units from the index, replacing the stored unit just set; then a 0..0
        // range gets its default and the bounds are ordered, before the dialog shows.
        dialog->UpdateUnitLabels();
        dialog->ApplyDefaultScale();
        if (dialog->exec() == QDialog::Accepted) {
            Table.Edit();
            // Messwert is saved as the text of EditNr; Bezeichnung gets the list text, and Einheit
            // the shown unit.
            Table.FieldByName(QStringLiteral("Messwert")).SetAsString(dialog->EditNr->text());
            Table.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(dialog->EditMesswert->currentText());
            Table.FieldByName(QStringLiteral("Von")).SetAsFloat(dialog->EditMin->Value());
            Table.FieldByName(QStringLiteral("Bis")).SetAsFloat(dialog->EditMax->Value());
            Table.FieldByName(QStringLiteral("Farbe")).SetAsInteger(ProfileColorValue(dialog->Color()));
            Table.FieldByName(QStringLiteral("Einheit")).SetAsString(dialog->Labeleinh1->text());
            Table.Post();
            written = true;
        }
    } catch (...) {
        // A failure after Edit would leave the table in edit state, so Cancel drops the
        // half-written row; the global is restored and the dialog freed before the rethrow.
        if (Table.State() != TDbfState::Browse) Table.Cancel();
        FormProfildialog = unseen;
        delete dialog;
        throw;
    }
    // The normal exit does the same cleanup as the error path.
    FormProfildialog = unseen;
    delete dialog;
    return written;
}
