#pragma once
// The application object of KOVIN. An error that escapes an event handler (a table or
// settings file error, a range error) is shown in the error box, and the program goes
// on with the next event, as the run-time library's default handler does.
#include <QApplication>

class TKovinApplication : public QApplication {
    Q_OBJECT
public:
    // Every window of the program carries the program's icon.
    TKovinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own dialogs (file, print, colour) in German, from the system's Qt translations.
// False when they are not installed (the dialogs then stay in English).
bool InstallQtTranslations();
// Back to Qt's built-in English, for the English language file.
void RemoveQtTranslations();
