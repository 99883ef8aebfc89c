#include "platform/MailTransport.h"

#include "platform/MailComposer.h"

#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString findProgram(const QString& name, const QStringList& extraFolders) {
    if (name.isEmpty()) return {};
    if (name.contains(u'/')) {
        const QFileInfo fi(name);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty() && !extraFolders.isEmpty())
        found = QStandardPaths::findExecutable(name, extraFolders);
    return found;
}

QString toLf(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

int resultOf(const QProcess& p) {
    if (p.exitStatus() != QProcess::NormalExit) return MailCode::Failure;
    return p.exitCode();
}

} // namespace

QString TMailTransport::FindSendmail() const {
    return findProgram(SendmailProgram, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
}

QString TMailTransport::FindDialogProgram() const {
    return findProgram(DialogProgram, {});
}

int TMailTransport::Send(const TMailMessage& Msg, bool NoDialog) const {
    // With "-t" the recipient comes from the To header: a line break there would add
    // recipients of its own, so such an address is refused, not repaired.
    if (HasLineBreak(Msg.Recipient)) return MailCode::InvalidRecips;
    return NoDialog ? sendDirect(Msg) : sendWithDialog(Msg);
}

int TMailTransport::sendDirect(const TMailMessage& Msg) const {
    const QString program = FindSendmail();
    if (program.isEmpty()) return MailCode::NoMailProgram;
    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("-t"), QStringLiteral("-i")});
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    if (!p.waitForStarted(TimeLimitMs)) return MailCode::NoMailProgram;
    p.write(ComposeMail(Msg));
    p.closeWriteChannel();
    if (!p.waitForFinished(TimeLimitMs)) {
        p.kill();
        p.waitForFinished(5000);
        return MailCode::Failure;
    }
    return resultOf(p);
}

int TMailTransport::sendWithDialog(const TMailMessage& Msg) const {
    const QString program = FindDialogProgram();
    if (program.isEmpty()) return MailCode::NoMailProgram;
    const QString to = CleanHeaderText(StripAddressType(Msg.Recipient)).trimmed();
    const QString subject = CleanHeaderText(Msg.Subject);
    const QString body = toLf(Msg.Body);
    // The dialog program hands everything on as one mailto address; one that does not
    // fit on a command line would not arrive, so it is a failure, not a sent mail.
    const qsizetype uriBytes = QUrl::toPercentEncoding(to, "@+").size() +
                               QUrl::toPercentEncoding(subject).size() + QUrl::toPercentEncoding(body).size();
    if (uriBytes > MaxDialogUriBytes) return MailCode::TextTooLarge;

    QStringList args{QStringLiteral("--utf8")};
    if (!subject.isEmpty()) args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty()) args << QStringLiteral("--body") << body;
    // As a mailto address the recipient can never be taken for an option.
    args << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(to, "@+"));

    auto* p = new QProcess;
    p->setProgram(program);
    p->setArguments(args);
    p->setStandardInputFile(QProcess::nullDevice());
    p->start();
    if (!p->waitForStarted(HandOverMs)) {
        delete p;
        return MailCode::NoMailProgram;
    }
    if (!p->waitForFinished(HandOverMs)) {
        // The mail client has the mail and the user in front of it; it goes on alone.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        return MailCode::Sent;
    }
    const int code = resultOf(*p);
    delete p;
    return code;
}

TMailTransport& MailTransport() {
    static TMailTransport transport;
    return transport;
}
