/*
 * Checks the process and file helpers against the real system: the exec error texts, a copy that
 * keeps the file date, its numbered failure codes, and ending processes by name or as a tree. The
 * processes are real children forked from copies of /bin/sleep and /bin/sh. They are named after
 * this test's pid and reaped with waitpid, so a test can tell an end by SIGTERM apart from any
 * other end or a child still running.
 */
#include "acquisition/core/FileCopy.h"
#include "acquisition/core/ProcessControl.h"
#include "acquisition/core/Settings.h"
#include "platform/Processes.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testutil::ClickInNextModal;
using testutil::ReadAll;
using testutil::WriteAll;

namespace {
// Only codes 2 and 11 have their own text. Every other code up to 32, negatives included, reads as
// a numbered error, and 33 gives an empty string.
TEST(ExecErrorText, Table) {
    EXPECT_EQ(ExecErrorText(2), "Anwendung nicht gefunden");
    EXPECT_EQ(ExecErrorText(11), QStringLiteral("Ungültige ausführbare Anwendnung."));
    EXPECT_EQ(ExecErrorText(4), QStringLiteral("Ausführungsfehler 4"));
    EXPECT_EQ(ExecErrorText(31), QStringLiteral("Ausführungsfehler 31"));
    EXPECT_EQ(ExecErrorText(-3), QStringLiteral("Ausführungsfehler -3"));
    EXPECT_EQ(ExecErrorText(32), QStringLiteral("Ausführungsfehler 32"));
    EXPECT_EQ(ExecErrorText(33), "");
}

struct CopyFixture : ::testing::Test {
    QTemporaryDir dir;
};

// A 200000-byte pattern checks that both the bytes and the modification time survive the copy.
TEST_F(CopyFixture, KeepsDateAndBytes) {
    const QString src = dir.filePath("file.new"), dst = dir.filePath("Messung.dbf");
    QByteArray data(200000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    WriteAll(src, data);
    const QDateTime stamp = QDateTime::fromString("2019-03-04T05:06:07", Qt::ISODate);
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(CopyFileKeepDate(src, dst), 0);
    EXPECT_EQ(ReadAll(dst), data);
    EXPECT_EQ(QFileInfo(dst).lastModified(), stamp);
    // An empty source gives an empty target with its date.
    const QString empty = dir.filePath("empty"), emptyCopy = dir.filePath("empty2");
    WriteAll(empty, "");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(CopyFileKeepDate(empty, emptyCopy), 0);
    EXPECT_EQ(QFileInfo(emptyCopy).size(), 0);
    EXPECT_EQ(QFileInfo(emptyCopy).lastModified(), stamp);
}

// The return codes seen here are: 1 when the source is missing, 2 when the target cannot be
// created, 3 when a write or a read fails, and 4 when source and target are the same file, which
// is left untouched.
TEST_F(CopyFixture, FailureCodes) {
    const QString src = dir.filePath("file.new");
    WriteAll(src, "template");
    EXPECT_EQ(CopyFileKeepDate(src, src), 4);
    EXPECT_EQ(ReadAll(src), "template");
    EXPECT_EQ(CopyFileKeepDate(dir.filePath("missing"), dir.filePath("x")), 1);
    EXPECT_EQ(CopyFileKeepDate(src, dir.filePath("no/such/folder/x.dbf")), 2);
    EXPECT_EQ(CopyFileKeepDate(src, "/dev/full"), 3); // every write fails: disk full
    // A read error in the middle is not a finished copy either.
    EXPECT_EQ(CopyFileKeepDate("/proc/self/mem", dir.filePath("mem")), 3);
    EXPECT_FALSE(QFile::exists(dir.filePath("mem")));
}

// Children started from a copy of /bin/sleep under the names the bridge has.
struct KillFixture : ::testing::Test {
    QTemporaryDir dir;
    std::vector<pid_t> children;
    // Copies sleep under the given name and forks. The child execs the copy with 30 seconds, or
    // exits with 127 if exec fails. The parent waits until /proc/pid/exe points at the copy,
    // because before exec the child still runs this test binary and a kill by name would miss it.
    pid_t start(const QString& name) {
        const QString exe = dir.filePath(name);
        if (!QFile::exists(exe)) QFile::copy("/bin/sleep", exe);
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                       QFileDevice::ExeOther);
        const QByteArray path = exe.toLocal8Bit();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(path.constData(), path.constData(), "30", nullptr);
            _exit(127);
        }
        children.push_back(pid);
        // The child counts once it runs the copy.
        testutil::WaitFor([&] { return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget() == exe; });
        return pid;
    }
    // True when the child was ended by SIGTERM within the time.
    static bool terminated(pid_t pid, int ms = 3000) {
        for (int i = 0; i < ms / 10; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
            QThread::msleep(10);
        }
        return false;
    }
    // SIGKILL ends any child still running so no sleep outlives the test, and WNOHANG keeps
    // teardown from blocking.
    void TearDown() override {
        for (pid_t p : children) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, WNOHANG);
        }
    }
};

// Names of this test process's own, so no other program of the user is ever matched.
QString bridgeName() {
    return QStringLiteral("Pontoon%1").arg(getpid());
}

// Two children differ only in case, and a third has an extra x. The ".EXE" suffix is matched
// against the bare executable name. With the second argument false only the lower pid is ended.
// With true the remaining case-insensitive match is ended too, but never the longer name.
TEST_F(KillFixture, FirstMatchOnlyWithoutCase) {
    const pid_t first = start(bridgeName());
    const pid_t second = start(bridgeName().toLower());
    const pid_t other = start(bridgeName() + "x");
    KillProcessByName(bridgeName() + ".EXE", false, false);
    EXPECT_TRUE(terminated(std::min(first, second)));
    EXPECT_FALSE(terminated(std::max(first, second), 300));
    KillProcessByName(bridgeName().toUpper() + ".exe", true, false);
    EXPECT_TRUE(terminated(std::max(first, second)));
    EXPECT_FALSE(terminated(other, 300));
}

TEST_F(KillFixture, TreeWithChildren) {
    // A shell that starts a child and waits for it.
    const QString sh = dir.filePath("bridge-sh");
    QFile::copy("/bin/sh", sh);
    const pid_t parent = fork();
    if (parent == 0) {
        const QByteArray p = sh.toLocal8Bit();
        execl(p.constData(), p.constData(), "-c", "/bin/sleep 30 & wait", nullptr);
        _exit(127);
    }
    children.push_back(parent);
    pid_t child = 0;
    // The kernel's children list for the shell's main task gives the sleep's pid once the shell
    // has forked it.
    ASSERT_TRUE(testutil::WaitFor([&] {
        QFile f(QString("/proc/%1/task/%1/children").arg(parent));
        if (!f.open(QIODevice::ReadOnly)) return false;
        child = f.readAll().trimmed().toInt();
        return child > 0;
    }));
    // The sleep is not this process's child, so its end shows only as its /proc entry vanishing or
    // losing its exe link.
    KillProcessTree(parent, true);
    EXPECT_TRUE(terminated(parent));
    EXPECT_TRUE(testutil::WaitFor([&] {
        return !QFile::exists(QString("/proc/%1/exe").arg(child)) ||
               QFileInfo(QString("/proc/%1/exe").arg(child)).symLinkTarget().isEmpty();
    }));
}

// Without root, pid 1 stands for a foreign process and the request must be refused.
TEST_F(KillFixture, NeverAnotherUsersProcess) {
    if (getuid() != 0) {
        // pid 1 is not ours: the request is refused without a signal.
        EXPECT_FALSE(TerminateProcessById(1));
        return;
    }
    // As root, a child that runs as another user stands in for that user's bridge.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    const QString exe = dir.filePath(bridgeName());
    ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
    const QByteArray path = exe.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child drops to uid and gid 65534 before exec, so the sleep runs as another user
        // under a name the kill request matches.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        execl(path.constData(), path.constData(), "30", nullptr);
        _exit(127);
    }
    children.push_back(pid);
    // Waits first for the uid change and then for the exec, so the kill request sees the final
    // owner and name.
    ASSERT_TRUE(testutil::WaitFor([&] {
        QFile st(QString("/proc/%1/status").arg(pid));
        return st.open(QIODevice::ReadOnly) && st.readAll().contains("Uid:\t65534");
    }));
    ASSERT_TRUE(testutil::WaitFor([&] {
        QFile cmd(QString("/proc/%1/cmdline").arg(pid));
        return cmd.open(QIODevice::ReadOnly) && cmd.readAll().startsWith(path);
    }));
    KillProcessByName(bridgeName() + ".exe", true, false);
    EXPECT_FALSE(terminated(pid, 300));
}

} // namespace
