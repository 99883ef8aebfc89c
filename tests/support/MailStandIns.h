#pragma once
// Stand-ins for the mail programs, placed first on PATH for one scope: "sendmail" and
// "xdg-email" shell scripts that record their arguments (NUL-separated) and, for
// sendmail, their whole input into the stand-ins' folder, then exit with a chosen code.
// The process's mail layer goes back to its defaults at both ends of the scope.
#include "platform/MailTransport.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace testutil {

class MailStandIns {
public:
    MailStandIns() : FOldPath(qgetenv("PATH")) {
        MailTransport() = TMailTransport();
        qputenv("PATH", FDir.path().toLocal8Bit() + ':' + FOldPath);
    }
    ~MailStandIns() {
        qputenv("PATH", FOldPath);
        MailTransport() = TMailTransport();
    }
    MailStandIns(const MailStandIns&) = delete;
    MailStandIns& operator=(const MailStandIns&) = delete;

    // `then` runs after the input is read (for example "exec sleep 60").
    void Sendmail(int exitCode = 0, const QByteArray& then = {}) {
        script("sendmail",
               "cat > \"$here/sendmail.input\"\n" + then + "\nexit " + QByteArray::number(exitCode));
    }
    void XdgEmail(int exitCode = 0, const QByteArray& then = {}) {
        script("xdg-email", then + "\nexit " + QByteArray::number(exitCode));
    }

    bool Ran(const char* program) const { return QFile::exists(file(program, ".args")); }
    QStringList Args(const char* program) const {
        QString all = QString::fromUtf8(read(file(program, ".args")));
        if (all.endsWith(QChar(0))) all.chop(1);
        return all.isEmpty() ? QStringList() : all.split(QChar(0));
    }
    QByteArray SendmailInput() const { return read(file("sendmail", ".input")); }
    // The process id the stand-in had (it execs whatever `then` starts).
    qint64 Pid(const char* program) const { return read(file(program, ".pid")).trimmed().toLongLong(); }
    QString Path() const { return FDir.path(); }

private:
    QString file(const char* program, const char* suffix) const {
        return FDir.filePath(QLatin1String(program) + QLatin1String(suffix));
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void script(const char* program, const QByteArray& rest) {
        QFile f(FDir.filePath(QLatin1String(program)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        const QByteArray name(program);
        f.write("#!/bin/sh\nhere=$(dirname \"$0\")\necho $$ > \"$here/" + name +
                ".pid\"\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$here/" +
                name +
                ".args.tmp\"\n"
                "mv \"$here/" +
                name + ".args.tmp\" \"$here/" + name + ".args\"\n" + rest + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir FDir;
    QByteArray FOldPath;
};

} // namespace testutil
