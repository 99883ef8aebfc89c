#pragma once
// The configuration dialog: the data folder, the O2 activity limit, the mg/m³ display,
// the reference O2 calculation with its value and the bonus calculation. It opens only
// while no other window is shown, and saves only after a change and a confirmation.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TCurrencyEdit;
class TDirectoryEdit;
class TStrHolder;

class TFormKonfig : public QDialog {
    Q_OBJECT
public:
    explicit TFormKonfig(QWidget* parent = nullptr);

    // Event handlers.
    void FormShow();
    void BtHilfeClick();

    TDirectoryEdit* EditDatendir;
    TCurrencyEdit* EditO2;
    QCheckBox* CB_mg;
    QCheckBox* CBBezug;
    TCurrencyEdit* EditBezugO2;
    QCheckBox* CBbonus;
    QToolButton* BtHilfe;
    QPushButton* OKBtn;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    TStrHolder* T;

protected:
    void showEvent(QShowEvent* event) override;
};

// The whole dialog: refused while other windows are open; asks before it stores a
// change; a settings file that cannot be written is reported, the new values stay.
void ShowConfiguration();

// A window other than the main window and this dialog is shown: a top-level window or
// an MDI child that is visible, has no tag and is named neither "FormMain" nor "FormKonfig".
bool OtherFormsOpen(QWidget* Dialog);
