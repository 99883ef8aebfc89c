#pragma once
// The terms of use: one list line per line of "Disclaim_de.txt" or "Disclaim_en.txt"
// (by the flag German), read from the working folder; a built-in text when neither
// can be read.
#include <QDialog>

class QFrame;
class QListWidget;

class TFormDisclaim : public QDialog {
    Q_OBJECT
public:
    explicit TFormDisclaim(QWidget* parent = nullptr);

    // Loads the terms when the window is created; a file that cannot be read is
    // reported and the built-in text stays.
    void FormCreate();

    QFrame* Panel1;
    QListWidget* ListBox1;
};

// The menu item "Nutzungsbedingungen": a new window, shown modally, freed.
void ShowDisclaimer();
