#pragma once
// The about box "Info": the program, its purpose in German or English, its version.
#include <QDialog>

class QPushButton;
class QTextEdit;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Fills the memo at every show, after the translation, so language files cannot
    // change these lines.
    void FormShow();

    QTextEdit* Memo1;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

// The menu item "Inf&o": a new box, shown modally, freed.
void ShowAboutBox();
