#pragma once
// The profile entry dialog: one row of the profile table, its measurement, scale and
// colour; the unit follows the measurement and the ppm/mg setting.
#include "acquisition/forms/FormVariables.h"

#include <QColor>
#include <QDialog>

class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDbfTable;
class TScaleEdit;

class TFormProfildialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormProfildialog(QWidget* parent = nullptr);

    // Handlers and routines.
    void EditMesswertChange();
    void UpdateUnitLabels();
    void ApplyDefaultScale();
    void RxSpeedButton2Click();

    QColor Color() const { return FColor; }
    void SetColor(const QColor& Color);

    QLabel* LabelMesswert;
    QComboBox* EditMesswert;
    QLineEdit* EditNr;
    QLabel* LabelMin;
    TScaleEdit* EditMin;
    QLabel* Labeleinh1;
    QLabel* LabelMax;
    TScaleEdit* EditMax;
    QLabel* Labeleinh2;
    QLabel* LabelFarbe;
    QLabel* Shapecolor;
    QToolButton* RxSpeedButton2;
    QPushButton* BtOk;
    QPushButton* BtAbbruch;
    QColorDialog* ColorDialog = nullptr;

private:
    QColor FColor;
};

// Edits the current row of an open profile table. True when the row was written,
// false when the user left without change or there is no row to edit.
bool EditProfileEntry(TDbfTable& Table);
