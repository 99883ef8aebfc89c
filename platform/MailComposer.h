#pragma once
// The text of a mail as the system's sendmail reads it (`sendmail -t -i`): headers with
// LF line ends, RFC 2047 words for header text outside ASCII, a UTF-8 body.
//
// Header text never carries a line break into the result: with `-t` a line break in a
// subject or an address would start a header of its own ("Bcc: ...") and add recipients.
#include "platform/MailMessage.h"

#include <QByteArray>
#include <QString>

// True when Text holds a CR or an LF.
bool HasLineBreak(const QString& Text);
// Every run of control characters (CR, LF, tab, ...) becomes one blank.
QString CleanHeaderText(const QString& Text);
// Header text: printable ASCII as it is, anything else as UTF-8 encoded words, each line
// with its header name within 76 characters, folded onto continuation lines.
QByteArray EncodeHeaderText(const QString& Text);
// An address header: "Name <address>" gets its name encoded when it is not ASCII; the
// address itself is never encoded.
QByteArray EncodeAddress(const QString& Text);
// The address without one leading address type "SMTP:" (as the Windows mail interface
// takes it off).
QString StripAddressType(const QString& Address);
// Headers (From only with a sender, To only with a recipient, Subject only when not
// empty), a blank line and the body with LF line ends.
QByteArray ComposeMail(const TMailMessage& Msg);
