#pragma once
// Sending one mail the way the Windows mail interface did, on a Linux desktop:
// - with the mail client's dialog: `xdg-email` opens the user's mail program with
//   recipient, subject and body filled in; the user sends from there;
// - without a dialog: the system's sendmail interface (`sendmail -t -i`) takes the
//   whole mail on its input, with a time limit.
// Both programs are looked up on PATH (sendmail then in /usr/sbin and /usr/lib), so a
// stand-in placed first on PATH receives the mail.
//
// The result keeps the codes of the Windows interface: 0 sent, -1 no mail program,
// 1 cancelled, otherwise the program's exit status or one of the codes below.
#include "platform/MailMessage.h"

#include <QString>

namespace MailCode {
inline constexpr int Sent = 0;
inline constexpr int NoMailProgram = -1;
inline constexpr int UserAbort = 1;
inline constexpr int Failure = 2;        // the program crashed or outran the time limit
inline constexpr int TextTooLarge = 18;  // the mail does not fit on the dialog's command line
inline constexpr int InvalidRecips = 25; // a recipient with a line break in it
} // namespace MailCode

class TMailTransport {
public:
    // A bare name is looked up; a name with a folder is taken as it is.
    QString SendmailProgram = QStringLiteral("sendmail");
    QString DialogProgram = QStringLiteral("xdg-email");
    // How long sendmail may take before it is stopped and the mail counts as failed.
    int TimeLimitMs = 60000;
    // How long the dialog program may take to hand the mail to the mail client. A client
    // that was not running yet keeps the program until the user closes it: after this
    // time the mail counts as handed over and the program runs on by itself.
    int HandOverMs = 15000;
    // Longest mailto address (recipient, subject and body, percent-encoded) handed to
    // the dialog program; the system's limit for one argument is 128 KiB.
    static constexpr qsizetype MaxDialogUriBytes = 100000;

    int Send(const TMailMessage& Msg, bool NoDialog) const;

    // The program that would run, or empty when there is none.
    QString FindSendmail() const;
    QString FindDialogProgram() const;

private:
    int sendDirect(const TMailMessage& Msg) const;
    int sendWithDialog(const TMailMessage& Msg) const;
};

// The mail layer of the process.
TMailTransport& MailTransport();
