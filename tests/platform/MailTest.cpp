// The mail layer: the mail text sendmail reads (headers, encoding, no line break in a
// header), and the two ways out through stand-in programs first on PATH.
#include "platform/MailComposer.h"
#include "platform/MailTransport.h"
#include "tests/support/MailStandIns.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>

namespace {

// The MIME block the composer is expected to put after From, To and Subject, ending in the empty
// line that splits headers from body. Every expected text below is built on it, so any change to
// the composer's MIME lines must be made here too.
const QByteArray MimeHeaders = "MIME-Version: 1.0\n"
                               "Content-Type: text/plain; charset=UTF-8\n"
                               "Content-Transfer-Encoding: 8bit\n"
                               "\n";

// The argument order is subject, body, sender, recipient, so in the case tables below the address
// with the SMTP: prefix is always the last argument.
TMailMessage mail(const QString& subject, const QString& body, const QString& sender,
                  const QString& recipient) {
    TMailMessage m;
    m.Subject = subject;
    m.Body = body;
    m.Sender = sender;
    m.Recipient = recipient;
    return m;
}

// The header lines of a composed mail (continuation lines joined on).
QList<QByteArray> headerLines(const QByteArray& text) {
    QList<QByteArray> out;
    // Only the text before the first empty line is split. If there is none, indexOf gives -1 and
    // left(-1) returns the whole text, so body lines would then count as headers.
    for (const QByteArray& l : text.left(text.indexOf("\n\n")).split('\n')) {
        // A line that starts with a space or tab continues the previous header, so it is joined
        // onto it. The isEmpty check keeps such a line as an entry of its own if it comes first.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !out.isEmpty())
            out.last() += l;
        else
            out << l;
    }
    return out;
}

// Decodes the UTF-8 B-words of a header value, independently of the encoder.
QString decodeWords(const QByteArray& value) {
    QByteArray bytes;
    // The folded words joined by headerLines keep their leading space, so splitting on spaces
    // separates them again; empty pieces from doubled spaces are skipped.
    for (const QByteArray& w : value.split(' ')) {
        if (w.isEmpty()) continue;
        // 75 characters is the RFC 2047 limit for a single encoded word.
        EXPECT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.constData();
        EXPECT_LE(w.size(), 75) << w.constData();
        // mid(10, size - 12) drops the 10-character "=?UTF-8?B?" and the 2-character "?=". The raw
        // bytes of all words are joined before UTF-8 decoding, so a character whose bytes fall
        // into two words still decodes.
        bytes += QByteArray::fromBase64(w.mid(10, w.size() - 12));
    }
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(MailComposer, HeadersAndBodyAsSendmailReadsThem) {
    struct Case {
        const char* Name;
        TMailMessage Msg;
        QByteArray Expected;
    };
    // Taken together, the cases show these rules: one SMTP: prefix is removed and a second one
    // stays, CR LF becomes LF, empty sender and subject lines are left out, and only the display
    // name of the sender is encoded while its address in angle brackets is not. The body is passed
    // on as raw UTF-8, matching the 8bit encoding header.
    const Case cases[] = {
        {"all fields, one address type taken off, CR LF becomes LF",
         mail("Messung 1", "Zeile 1\r\nZeile 2\r\n", "ich@example.org", "SMTP:du@example.org"),
         "From: ich@example.org\nTo: du@example.org\nSubject: Messung 1\n" + MimeHeaders +
             "Zeile 1\nZeile 2\n"},
        {"no sender, no subject, no body", mail("", "", "", "SMTP:du@example.org"),
         "To: du@example.org\n" + MimeHeaders},
        {"a second address type stays", mail("x", "", "", "SMTP:SMTP:du@example.org"),
         "To: SMTP:du@example.org\nSubject: x\n" + MimeHeaders},
        {"non-ASCII subject encoded, name of the sender encoded, body UTF-8",
         mail(QStringLiteral("Prüfung"), QStringLiteral("Grüße €\r\n"),
              QStringLiteral("Jürgen Müller <jm@example.org>"), "du@example.org"),
         "From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.org>\nTo: du@example.org\n"
         "Subject: =?UTF-8?B?UHLDvGZ1bmc=?=\n" +
             MimeHeaders +
             "Gr\xC3\xBC\xC3\x9F"
             "e \xE2\x82\xAC\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ComposeMail(c.Msg), c.Expected);
    }
}

TEST(MailComposer, NoLineBreakEverStartsAHeader) {
    // Each field with a line break followed by a header of its own.
    const QString evil = QStringLiteral("Messung\r\nBcc: spion@example.org\n\rCc: x@example.org");
    // The same injected text goes into the subject, the sender and the recipient in turn; the
    // other fields are kept non-empty.
    for (const TMailMessage& m : {mail(evil, "", "ich@example.org", "du@example.org"),
                                  mail("x", "", evil, "du@example.org"), mail("x", "", "a@b", evil)}) {
        const QList<QByteArray> headers = headerLines(ComposeMail(m));
        for (const QByteArray& h : headers) {
            SCOPED_TRACE(h.constData());
            EXPECT_FALSE(h.startsWith("Bcc:") || h.startsWith("Cc:"));
        }
        // All three fields are set in every message, so exactly six lines means the injected text
        // stayed inside its own field.
        EXPECT_EQ(headers.size(), 6); // From, To, Subject and the three MIME lines
    }
    // The expected value shows that the CR LF pair and the LF CR pair each become a single space.
    EXPECT_EQ(CleanHeaderText(evil), QStringLiteral("Messung Bcc: spion@example.org Cc: x@example.org"));
}

TEST(MailComposer, LongNonAsciiSubjectFoldsIntoShortWords) {
    QString subject;
    for (int i = 0; i < 40; ++i)
        subject += QStringLiteral("Größe ") + QChar(0xD83D) + QChar(0xDE00); // with a surrogate pair
    const QList<QByteArray> headers = headerLines(ComposeMail(mail(subject, "", "", "a@b")));
    // Index 1 is the Subject only because the sender is empty, which leaves To at index 0.
    const QByteArray line = headers.at(1);
    ASSERT_TRUE(line.startsWith("Subject: "));
    EXPECT_EQ(decodeWords(line.mid(9)), subject);
    // 76 characters is the line limit for lines that carry encoded words, so folding must split
    // the long subject over several physical lines.
    for (const QByteArray& physical : ComposeMail(mail(subject, "", "", "a@b")).split('\n'))
        EXPECT_LE(physical.size(), 76);
}

class MailTransportTest : public ::testing::Test {
protected:
    testutil::MailStandIns StandIns;
    TMailTransport& T = MailTransport();
};

TEST_F(MailTransportTest, WithoutDialogSendmailGetsTheWholeMail) {
    StandIns.Sendmail(0);
    const TMailMessage m = mail("Messung 1", "Zeile 1\r\n", "ich@example.org", "SMTP:du@example.org");
    // The true argument chooses sendmail. -t makes sendmail take the recipients from the headers,
    // and -i stops a line holding a single dot from ending the input.
    EXPECT_EQ(T.Send(m, true), MailCode::Sent);
    EXPECT_EQ(StandIns.Args("sendmail"), (QStringList{"-t", "-i"}));
    EXPECT_EQ(StandIns.SendmailInput(), ComposeMail(m));
    EXPECT_FALSE(StandIns.Ran("xdg-email"));
}

TEST_F(MailTransportTest, WithDialogXdgEmailGetsTheFields) {
    StandIns.XdgEmail(0);
    const TMailMessage m =
        mail(QStringLiteral("Prüfung"), "Zeile 1\r\nZeile 2\r\n", "ich@example.org", "SMTP:du+k@example.org");
    // The false argument chooses xdg-email with the fields as arguments: the body goes in with LF
    // line ends, the subject goes in as Unicode under --utf8, and the address becomes a mailto:
    // URI with its SMTP: prefix removed.
    EXPECT_EQ(T.Send(m, false), MailCode::Sent);
    EXPECT_EQ(StandIns.Args("xdg-email"),
              (QStringList{"--utf8", "--subject", QStringLiteral("Prüfung"), "--body", "Zeile 1\nZeile 2\n",
                           "mailto:du+k@example.org"}));
    EXPECT_FALSE(StandIns.Ran("sendmail"));

    // Empty fields are left out; an address that looks like an option stays an address.
    EXPECT_EQ(T.Send(mail("", "", "", "SMTP:-x@example.org"), false), MailCode::Sent);
    EXPECT_EQ(StandIns.Args("xdg-email"), (QStringList{"--utf8", "mailto:-x@example.org"}));
}

TEST_F(MailTransportTest, FailuresKeepTheirCodes) {
    const TMailMessage m = mail("s", "b", "", "du@example.org");
    StandIns.Sendmail(75);
    EXPECT_EQ(T.Send(m, true), 75);
    StandIns.XdgEmail(3);
    EXPECT_EQ(T.Send(m, false), 3);
    StandIns.Sendmail(0, "kill -SEGV $$");
    EXPECT_EQ(T.Send(m, true), MailCode::Failure);

    T.SendmailProgram = QStringLiteral("kovin-no-such-sendmail");
    T.DialogProgram = QStringLiteral("kovin-no-such-xdg-email");
    EXPECT_EQ(T.Send(m, true), MailCode::NoMailProgram);
    EXPECT_EQ(T.Send(m, false), MailCode::NoMailProgram);
    // A program named with its folder is taken as it is.
    T.SendmailProgram = StandIns.Path() + QStringLiteral("/sendmail");
    StandIns.Sendmail(0);
    EXPECT_EQ(T.Send(m, true), MailCode::Sent);
}

TEST_F(MailTransportTest, RecipientWithALineBreakIsRefused) {
    StandIns.Sendmail(0);
    StandIns.XdgEmail(0);
    const TMailMessage m = mail("s", "b", "", "du@example.org\r\nBcc: spion@example.org");
    // Unlike subject and sender, which are cleaned up, a recipient with a line break stops the
    // send before any program is started.
    EXPECT_EQ(T.Send(m, true), MailCode::InvalidRecips);
    EXPECT_EQ(T.Send(m, false), MailCode::InvalidRecips);
    EXPECT_FALSE(StandIns.Ran("sendmail"));
    EXPECT_FALSE(StandIns.Ran("xdg-email"));
}

TEST_F(MailTransportTest, BodyTooLongForTheCommandLineIsAFailure) {
    StandIns.XdgEmail(0);
    // With n = MaxDialogUriBytes / 3 + 1 characters, the encoded body alone takes 6n bytes, more
    // than twice the limit.
    const QString body(TMailTransport::MaxDialogUriBytes / 3 + 1, QChar(u'ü')); // 6 bytes each, encoded
    EXPECT_EQ(T.Send(mail("s", body, "", "du@example.org"), false), MailCode::TextTooLarge);
    EXPECT_FALSE(StandIns.Ran("xdg-email"));
    // Without the dialog the body goes on the input, where its length does not matter.
    StandIns.Sendmail(0);
    EXPECT_EQ(T.Send(mail("s", body, "", "du@example.org"), true), MailCode::Sent);
    EXPECT_EQ(StandIns.SendmailInput().size(), ComposeMail(mail("s", body, "", "du@example.org")).size());
}

TEST_F(MailTransportTest, SendmailThatHangsIsStoppedAtTheTimeLimit) {
    StandIns.Sendmail(0, "exec sleep 600");
    T.TimeLimitMs = 300;
    EXPECT_EQ(T.Send(mail("s", "b", "", "du@example.org"), true), MailCode::Failure);
    const qint64 pid = StandIns.Pid("sendmail");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(
        testutil::WaitFor([pid] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 10000));
}

TEST_F(MailTransportTest, MailClientThatStaysOpenHasTheMail) {
    // A client started by the dialog program keeps it until the user closes the client.
    StandIns.XdgEmail(0, "exec sleep 600");
    T.HandOverMs = 300;
    // A dialog program still running after HandOverMs counts as Sent and is left alone, which is
    // why the test ends it itself.
    EXPECT_EQ(T.Send(mail("s", "b", "", "du@example.org"), false), MailCode::Sent);
    const qint64 pid = StandIns.Pid("xdg-email");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(
        testutil::WaitFor([pid] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 10000));
}
