#pragma once
// One mail as the program hands it to the mail layer: a single recipient, no attachment.
#include <QString>

struct TMailMessage {
    QString Subject;
    QString Body;
    QString Sender;    // empty: the mail names no originator
    QString Recipient; // an address, optionally with an address type ("SMTP:")
};
