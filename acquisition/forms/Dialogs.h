#pragma once
// The standard and the program's own message boxes, help, and opening documents and
// programs with a box on failure.
//
// Errors in the windows: the layers below throw (DbfError, IniFileError, BridgeError:
// the file or device and the cause in the message) or return false with an error text.
// A window that catches such an error shows it with ShowCaughtError (or runs the
// action through RunShowingErrors) and goes on; one it does not catch reaches the
// application's central handler, which shows it the same way.
#include "acquisition/forms/FormVariables.h"
#include <functional>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QFrame;

void ShowError(const QString& Msg);
void ShowInfo(const QString& Msg);
bool AskYesNo(const QString& Msg);

// Inside a catch block: shows the message of the error being handled (an error of the
// table, settings or bridge layer, a standard exception, or anything else) in the error
// box. The application's handler for errors that escape an event handler uses it too.
void ShowCaughtError();
// Runs Action; such an error is shown with ShowCaughtError. True when Action ran through.
bool RunShowingErrors(const std::function<void()>& Action);

// The form of the program's own borderless boxes; one instance per call.
class TFormDialogs : public QDialog {
    Q_OBJECT
public:
    explicit TFormDialogs(QWidget* parent = nullptr);
    QFrame* Panel;
    QLabel* Label1;
    QLabel* ImageError;
    QLabel* ImageInfo;
    QLabel* ImageFrage;
    QPushButton* BTOK;
    QPushButton* BtJa;
    QPushButton* BtNein;

    enum class Kind { Error, Info, Question };
    enum ModalResult { mrNone = 0, mrOk = 1, mrYes = 6, mrNo = 7 };
    // Sets the text, the buttons and every size as the boxes lay themselves out.
    void Prepare(Kind kind, const QString& Msg);
};

void ErrorDialog(const QString& Msg);
void InfoDialog(const QString& Msg);
bool QuestionDialog(const QString& Msg);

void OpenHelpTopic(const QString& Topic);
bool OpenDocument(const QString& FileName);
bool RunProgram(const QString& CommandLine);
