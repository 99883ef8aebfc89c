/*
 * Provides Linux counterparts of Windows process calls on top of /proc and Qt's process helpers.
 * ProcessList and TerminateProcessById both compare the owner of /proc/<pid> with getuid, so only
 * the user's own processes are listed or signalled. StartProgram resolves its first word through
 * ResolveProgram. ShellOpen runs xdg-open through a detached shell and waits briefly for its
 * status. Results above 32 mean success.
 */
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString stripExe(const QString& name) {
    // "Tool.EXE" becomes "Tool"; any other name comes back unchanged.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) return name.left(name.size() - 4);
    return name;
}

bool readParent(pid_t pid, pid_t& parent) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = f.readAll();
    // The name in parentheses may itself hold blanks and parentheses.
    const qsizetype close = s.lastIndexOf(')');
    if (close < 0) return false;
    // Skipping ") " leaves the state first and the parent id second, so rest[1] is the parent.
    const QList<QByteArray> rest = s.mid(close + 2).split(' ');
    if (rest.size() < 2) return false;
    parent = rest[1].toInt();
    return true;
}

} // namespace

QList<ProcessEntry> ProcessList() {
    QList<ProcessEntry> list;
    const uid_t me = getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QList<pid_t> pids;
    for (const QString& e : entries) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        if (ok && pid > 0) pids.append(pid);
    }
    // Numeric sorting gives ascending ids whatever order the folder listing came in.
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids) {
        struct stat st {};
        const QByteArray dir = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
        // Processes owned by another user, or gone by now, are skipped.
        if (::stat(dir.constData(), &st) != 0 || st.st_uid != me) continue;
        ProcessEntry p;
        p.Pid = pid;
        if (!readParent(pid, p.ParentPid)) continue;
        QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        // A removed or replaced executable links to its old path plus " (deleted)"; the
        // ten-character suffix is cut so the name still matches.
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        if (exe.isEmpty()) continue; // kernel threads and zombies have no executable
        p.ExeName = QFileInfo(exe).fileName();
        list.append(p);
    }
    return list;
}

bool TerminateProcessById(pid_t pid) {
    if (pid <= 0) return false;
    struct stat st {};
    const QByteArray dir = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
    // A pid belonging to another user, or one that no longer exists, yields false without any
    // signal.
    if (::stat(dir.constData(), &st) != 0 || st.st_uid != getuid()) return false;
    return ::kill(pid, SIGTERM) == 0;
}

bool ExeNameMatches(const QString& runningName, const QString& wantedName) {
    return runningName.compare(wantedName, Qt::CaseInsensitive) == 0 ||
           runningName.compare(stripExe(wantedName), Qt::CaseInsensitive) == 0;
}

QString ResolveProgram(const QString& name, const QString& programDir) {
    if (name.isEmpty()) return {};
    auto runnable = [](const QString& path) {
        const QFileInfo fi(path);
        return fi.isFile() && fi.isExecutable();
    };
    // A name with a folder is only checked for being an executable file.
    if (name.contains(u'/')) return runnable(name) ? name : QString();
    const QString bare = stripExe(name);
    if (!programDir.isEmpty()) {
        const QDir dir(programDir);
        for (const QString& e : dir.entryList(QDir::Files | QDir::Executable)) {
            // Entries are compared without case against the name with and without ".exe", so
            // "Tool.exe" finds a file named "tool".
            if (e.compare(name, Qt::CaseInsensitive) == 0 || e.compare(bare, Qt::CaseInsensitive) == 0) {
                const QString p = dir.filePath(e);
                if (runnable(p)) return p;
            }
        }
    }
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty() && bare != name) found = QStandardPaths::findExecutable(bare);
    // Last try is the lower-case bare name, so "Tool.exe" looks for "tool" on PATH.
    if (found.isEmpty() && bare != bare.toLower()) found = QStandardPaths::findExecutable(bare.toLower());
    return found;
}

int StartProgram(const QString& commandLine, const QString& programDir) {
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty()) return 2;
    const QString program = ResolveProgram(args.takeFirst(), programDir);
    if (program.isEmpty()) return 2;
    // 33 lies above 32 and means success; 11 means found but not startable.
    return QProcess::startDetached(program, args) ? 33 : 11;
}

int ShellOpen(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return 2;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return 31;
    // xdg-open either hands the file on and ends, or runs the viewer itself until it is
    // closed. Run it detached so the viewer outlives us, and take its verdict when it
    // comes quickly; one still running after a while has found a program for the file.
    QTemporaryDir dir;
    if (!dir.isValid()) return 31;
    const QString status = dir.filePath(QStringLiteral("status"));
    // The exit code goes to a temporary file that is then renamed, so the polling loop never reads
    // a half-written status.
    const QString script =
        QStringLiteral("\"$1\" \"$2\" >/dev/null 2>&1; echo $? > \"$3.tmp\"; mv \"$3.tmp\" \"$3\"");
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script,
                                                             QStringLiteral("sh"), opener, fileName, status}))
        return 31;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        QFile f(status);
        // Status "0" means success (33); any other status counts as no handler (31).
        if (f.open(QIODevice::ReadOnly)) return f.readAll().trimmed() == "0" ? 33 : 31;
        // The timers (input pump, recording) keep running while the desktop decides.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    dir.setAutoRemove(false); // the helper still writes its status there
    // No status within three seconds means xdg-open still runs a viewer, which counts as success.
    return 33;
}
