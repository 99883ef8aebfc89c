#pragma once
// The mail form ("Mail Assistent"): sender, recipient, subject and the mail text, which
// the user checks and edits before sending. The mail assistant makes a new one for
// every mail and frees it afterwards.
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TFormStorage;

class TFormMail : public QDialog {
    Q_OBJECT
public:
    explicit TFormMail(QWidget* parent = nullptr);

    // Sends what the form holds: the subject, the text with CR LF after every line,
    // the sender and "SMTP:" with the recipient. Returns the send code.
    int SendContents(bool NoDialog);

    QFrame* Panel1;
    QToolButton* RxSpExit;
    QToolButton* BtSenden;
    QLabel* Label1;
    QLabel* LabelAbsender;
    QLabel* Label2;
    QLineEdit* EditZiel;
    QLabel* Label3;
    QLineEdit* EditBetreff;
    QPlainTextEdit* memotext;
    TFormStorage* FormStorage1;

    void RxSpExitClick();
    void BtSendenClick();
    void FormResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
