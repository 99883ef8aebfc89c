#pragma once
// The mail entry of the reports: shows the mail form or sends at once through the mail
// layer (platform/MailTransport.h).
//
// Errors: the mail layer answers with a result code (never throws); any code but 0 is
// shown in the error box here, and the caller goes on.
#include <QString>
#include <QStringList>

// Mode 2 or less: the mail form, modal, filled in; 3: sent at once with the mail
// client's dialog; 4: sent at once without; any other mode: nothing.
void MailAssistant(int Mode, const QString& Sender, const QString& Recipient, const QString& Subject,
                   const QStringList& Lines);

// Sends one mail; any code but 0 is shown in an error box "Error sending mail (code).".
// Codes: 0 sent, -1 no mail program, 1 cancelled, others from the mail program.
int SendMapiMail(const QString& Subject, const QString& Body, const QString& Sender, const QString& Recipient,
                 bool NoDialog);
