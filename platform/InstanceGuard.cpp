/*
 * Keeps one copy of a program per user with an flock on a lock file. LockFolder chooses the
 * runtime folder, or else a private folder under temp that it checks. Acquire holds the lock
 * through an open descriptor until Release closes it. WindowsLocaleText maps the POSIX locale
 * variables to Windows locale identifiers.
 */
#include "platform/InstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString InstanceLock::LockFolder() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!dir.isEmpty() && QDir(dir).exists()) return dir;
    // The shared temporary folder: a folder of our own that nobody else may have made.
    dir = QDir::tempPath() + QStringLiteral("/kovin-") + QString::number(getuid());
    const QByteArray d = QFile::encodeName(dir);
    ::mkdir(d.constData(), 0700);
    struct stat st {};
    // lstat does not follow a link, so the folder must be a real directory owned by this user with
    // no group or other rights. Anything else gives an empty folder, and then no lock is taken.
    if (::lstat(d.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

bool InstanceLock::Acquire(const QString& exeFileName) {
    Release();
    const QString folder = LockFolder();
    if (folder.isEmpty()) return true;
    const QByteArray path = QFile::encodeName(folder + u'/' + exeFileName + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses a link at the lock path. O_CLOEXEC keeps child processes from inheriting
    // the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        // Only EWOULDBLOCK, a lock held elsewhere, reports another copy; any other error lets the
        // program run.
        return err != EWOULDBLOCK;
    }
    FFd = fd;
    return true;
}

void InstanceLock::Release() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

QString WindowsLocaleText(const QString& posixLocale) {
    const QString l = posixLocale.trimmed();
    if (l.isEmpty() || l == u'C' || l == QLatin1String("POSIX")) return {};
    // Example: "de_DE.UTF-8@euro" becomes "de_DE". Only en_US among the English locales is known.
    const QString lang = l.section(u'.', 0, 0).section(u'@', 0, 0);
    if (lang.startsWith(QLatin1String("de"))) return QStringLiteral("00000407");
    if (lang == QLatin1String("en_US")) return QStringLiteral("00000409");
    if (lang.startsWith(QLatin1String("it"))) return QStringLiteral("00000410");
    if (lang.startsWith(QLatin1String("sv"))) return QStringLiteral("0000041D");
    return {};
}

QString WindowsLocaleText() {
    // The same precedence as setlocale: LC_ALL, then LC_MESSAGES, then LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        // The first non-empty variable decides, even when it maps to nothing; LC_ALL=C gives empty
        // without LANG being consulted.
        if (!v.isEmpty()) return WindowsLocaleText(v);
    }
    return {};
}
