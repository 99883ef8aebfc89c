#pragma once
// A folder edit: a line edit for the folder and a button that opens the folder chooser
// there. A folder named in the edit that does not exist is created after asking, so
// the chooser can start in it.
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

class TDirectoryEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDirectoryEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& Text);

    // The button's action: ask to create a missing folder, then let the user choose.
    void ButtonClick();

    QLineEdit* Edit;
    QToolButton* Button;
};
