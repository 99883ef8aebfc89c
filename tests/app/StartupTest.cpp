/*
 * Tests the guard against a second running copy: first the mapping from a POSIX locale to a
 * Windows locale text and from that text to the message, then real copies of the built program
 * started from a temporary folder. A first copy is started and awaited until it holds a lock file
 * named after its executable in the runtime folder. Second copies under each locale must then end
 * normally with exit code 0, having written only their message. Copies installed under different
 * file names each get a lock of their own and run side by side.
 */
#include "acquisition/app/Startup.h"
#include "platform/InstanceGuard.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The user's locale, the Windows locale text it maps to, and the message of a second copy.
const struct {
    const char* Posix;
    const char* Windows;
    const char* Message;
} Locales[] = {{"de_DE.UTF-8", "00000407", "Programm läuft schon auf diesem Arbeitsplatz!"},
               {"de_AT", "00000407", "Programm läuft schon auf diesem Arbeitsplatz!"},
               {"en_US.UTF-8", "00000409", "Program is already running!"},
               {"it_IT@euro", "00000410", "Programma già che funziona!"},
               {"sv_SE", "0000041D", "Program is already running!"},
               {"en_GB.UTF-8", "", "Program already running!"},
               {"fr_FR", "", "Program already running!"},
               {"C", "", "Program already running!"},
               {"", "", "Program already running!"}};

TEST(Guard, MessageByLocale) {
    for (const auto& c : Locales) {
        // Locales with a modifier or without an encoding map like their full forms; locales
        // without a mapping give empty text.
        EXPECT_EQ(WindowsLocaleText(c.Posix), QString(c.Windows)) << c.Posix;
        // A mapped locale without a text of its own, like the Swedish one, gets the longer English
        // wording; an empty text gets the shorter one.
        EXPECT_EQ(AlreadyRunningText(c.Windows), QString::fromUtf8(c.Message)) << c.Posix;
    }
    // The text is compared exactly, as the system writes it.
    EXPECT_EQ(AlreadyRunningText("0000041d"), "Program already running!");
}

// Real copies of the program in a folder of their own.
struct TwoCopies : ::testing::Test {
    QTemporaryDir prog, runtime;
    std::vector<std::unique_ptr<QProcess>> running;

    QString install(const QString& name) {
        const QString exe = prog.filePath(name);
        QFile::copy(QStringLiteral(KOVIN_BIN_DIR "/kovin"), exe);
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return exe;
    }
    QProcessEnvironment env(const QString& locale) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("KOVIN_GUARD_BOX_TIMEOUT_MS", "100");
        // An empty port table: the copies must not open this machine's serial ports.
        e.insert("KOVIN_COMPORT_TABLE", runtime.filePath("no-ports.ini"));
        // LC_ALL and LC_MESSAGES would override LANG, so only LANG is left to pick the locale.
        e.remove("LC_ALL");
        e.remove("LC_MESSAGES");
        e.insert("LANG", locale);
        return e;
    }
    // Started and holding its lock.
    QProcess* startHolder(const QString& exe) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env("C"));
        p->start(exe, {});
        EXPECT_TRUE(p->waitForStarted());
        // The lock lives in the runtime folder under the executable's file name, so copies under
        // different file names hold different locks.
        const QString lock = runtime.path() + "/" + QFileInfo(exe).fileName() + ".lock";
        const qint64 pid = p->processId();
        // Polls the process's open descriptors in /proc until one links to the lock file; only
        // then is the copy known to hold it.
        EXPECT_TRUE(testutil::WaitFor([&] {
            for (const QFileInfo& fd :
                 QDir(QString("/proc/%1/fd").arg(pid)).entryInfoList(QDir::AllEntries | QDir::System))
                if (fd.symLinkTarget() == lock) return true;
            return false;
        })) << "no lock held by "
            << exe.toStdString();
        running.push_back(std::move(p));
        return running.back().get();
    }
    void TearDown() override {
        // Holders are killed and awaited so that none outlives the temporary folders.
        for (auto& p : running) {
            p->kill();
            p->waitForFinished();
        }
    }
};

TEST_F(TwoCopies, SecondCopyShowsOneMessageAndEndsWithZero) {
    const QString exe = install("kovin");
    QProcess* first = startHolder(exe);
    for (const auto& c : Locales) {
        QProcess second;
        second.setProcessEnvironment(env(c.Posix));
        second.start(exe, {});
        // Each second copy must end by itself within 15 seconds.
        ASSERT_TRUE(second.waitForFinished(15000)) << c.Posix;
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // The offscreen platform itself remarks on the box; anything else is ours.
        QStringList lines =
            QString::fromLocal8Bit(second.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& l) { return l.startsWith("This plugin does not support"); });
        // Exactly one line must remain, the message for that locale.
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.Message)}) << c.Posix;
    }
    // The holder survives every refused copy.
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(prog.filePath("Kovin.ini"))); // nothing was written by anyone
}

TEST_F(TwoCopies, DifferentFileNamesDoNotSeeEachOther) {
    QProcess* a = startHolder(install("kovin"));
    QProcess* b = startHolder(install("kovin-schulung"));
    EXPECT_EQ(a->state(), QProcess::Running);
    EXPECT_EQ(b->state(), QProcess::Running);
}

} // namespace
