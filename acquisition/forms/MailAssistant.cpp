#include "acquisition/forms/MailAssistant.h"

#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/FormVariables.h"
#include "platform/MailTransport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

void MailAssistant(int Mode, const QString& Sender, const QString& Recipient, const QString& Subject,
                   const QStringList& Lines) {
    // A form of its own for this mail; the variable points back at the start-up
    // instance once it is gone.
    TFormMail* const previous = FormMail;
    // Over the window that asked for it: a form of no parent can open behind the preview.
    auto form = std::make_unique<TFormMail>(QApplication::activeWindow());
    FormMail = form.get();
    form->EditBetreff->setText(Subject);
    form->EditZiel->setText(Recipient);
    form->LabelAbsender->setText(Sender);
    // One text, line by line: appending line by line would fold the empty lines before
    // the first text into one and move the text up.
    form->memotext->setPlainText(Lines.join(u'\n'));

    if (Mode <= 2)
        form->exec();
    else if (Mode == 3)
        form->SendContents(false);
    else if (Mode == 4)
        form->SendContents(true);

    form.reset();
    FormMail = previous;
}

int SendMapiMail(const QString& Subject, const QString& Body, const QString& Sender, const QString& Recipient,
                 bool NoDialog) {
    TMailMessage msg;
    msg.Subject = Subject;
    msg.Body = Body;
    msg.Sender = Sender;
    msg.Recipient = Recipient;
    const int code = MailTransport().Send(msg, NoDialog);
    if (code != 0)
        ShowError(QStringLiteral("Error sending mail (") + QString::number(code) + QStringLiteral(")."));
    return code;
}
