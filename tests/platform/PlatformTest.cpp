#include "platform/Codec.h"
#include "platform/ComPortTable.h"
#include "platform/FileLookup.h"
#include "platform/gui/PlacementStore.h"
#include "platform/InstanceGuard.h"
#include "platform/Processes.h"
#include "platform/UserRegistry.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QWidget>

namespace {

TEST(Codec, EveryByteSurvivesARoundTrip) {
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    // The size check shows that every byte maps to exactly one character.
    const QString text = FromWin1252(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToWin1252(text), all);
    // 0x80 must map to the euro sign, not to a control character.
    EXPECT_EQ(FromWin1252("\x80\xE4\xDF\xB0"), QStringLiteral("€äß°"));
    EXPECT_EQ(Win1252Char(0xFC), QChar(u'ü'));
    // Characters outside the code page become '?'.
    EXPECT_EQ(ToWin1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b")); // not in the code page
    // The program's own table reads every byte as the system's converter does.
    QStringDecoder system("windows-1252");
    // The assert ends the test if this Qt build has no windows-1252 decoder.
    ASSERT_TRUE(system.isValid());
    const QString expected = system(all);
    ASSERT_EQ(expected.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text.at(i), expected.at(i)) << "byte " << i;
}

// A scan of all numbers reads the table once, and finds what single look-ups find: keys
// without case, the first of two equal keys; afterwards each look-up reads the file again.
TEST(ComPortTableReading, AnswersAsSingleLookUpsDo) {
    QTemporaryDir dir;
    const QString file = dir.filePath("comports.ini");
    // The table shows these rules: only the [Ports] section counts, key case is ignored, spaces
    // around '=' are trimmed, and the first of two COM3 lines wins.
    testutil::WriteAll(file,
                       "[Other]\r\nCOM1=/dev/wrong\r\n[Ports]\r\ncom1=/dev/ttyS0\r\nCOM3 = /dev/ttyUSB0\r\n"
                       "COM3=/dev/second\r\nCom99=/dev/ttyACM0\r\nCOM100=/dev/none\r\n");
    ComPortTable table(file, true);
    QStringList single;
    for (int n = 0; n <= ComPortTable::MaxPort + 1; ++n)
        single << table.DevicePath(n);
    EXPECT_EQ(single[1], "/dev/ttyS0");
    EXPECT_EQ(single[3], "/dev/ttyUSB0");
    EXPECT_EQ(single[99], "/dev/ttyACM0");
    {
        // While this Reading lives, every look-up answers from one reading of the file, so the
        // rewrite on the next line goes unseen.
        const ComPortTable::Reading reading(table);
        testutil::WriteAll(file, "[Ports]\r\nCOM1=/dev/changed\r\n"); // not seen while reading
        for (int n = 0; n <= ComPortTable::MaxPort + 1; ++n)
            EXPECT_EQ(table.DevicePath(n), single[n]) << n;
    }
    EXPECT_EQ(table.DevicePath(1), "/dev/changed");
    // COM3 is missing from the rewritten file, so the look-up gives an empty string.
    EXPECT_EQ(table.DevicePath(3), "");
}

TEST(FileLookup, FindsProgramFilesWithoutCase) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    testutil::WriteAll(folder + "KOVIN.INI", "x");
    QDir().mkpath(folder + "hilfe");
    testutil::WriteAll(folder + "hilfe/Kovin.PDF", "x");
    EXPECT_EQ(FindFileNoCase(folder, "Kovin.ini"), folder + "KOVIN.INI");
    // If no file matches, the name is returned under the folder as it was given.
    EXPECT_EQ(FindFileNoCase(folder, "missing.ini"), folder + "missing.ini");
    // Each part of the path is matched on its own, so the folder takes its spelling on disk while
    // a missing last part keeps the given one.
    EXPECT_EQ(FindPathNoCase(folder, "Hilfe/kovin.pdf"), folder + "hilfe/Kovin.PDF");
    EXPECT_EQ(FindPathNoCase(folder, "Hilfe/other.pdf"), folder + "hilfe/other.pdf");
    // The exact name wins when both exist.
    testutil::WriteAll(folder + "Kovin.ini", "y");
    EXPECT_EQ(FindFileNoCase(folder, "Kovin.ini"), folder + "Kovin.ini");
}

TEST(InstanceGuard, OneHolderPerName) {
    InstanceLock a, b, c;
    EXPECT_TRUE(a.Acquire("kovin-test-guard"));
    EXPECT_FALSE(b.Acquire("kovin-test-guard"));
    EXPECT_TRUE(c.Acquire("kovin-test-guard-2"));
    a.Release();
    // The name is free again after Release, so the holder that was refused before now gets it.
    EXPECT_TRUE(b.Acquire("kovin-test-guard"));
}

TEST(Processes, ResolvesBareNamesInProgramFolderFirst) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString exe = folder + "pontoon";
    testutil::WriteAll(exe, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Case is ignored and a trailing .EXE is dropped, so both spellings resolve to the file in the
    // program folder.
    EXPECT_EQ(ResolveProgram("Pontoon.EXE", folder), exe);
    EXPECT_EQ(ResolveProgram("PONTOON", folder), exe);
    // A bare name that is not in the folder is looked for on PATH.
    EXPECT_EQ(ResolveProgram("sh", folder), QStandardPaths::findExecutable("sh"));
    EXPECT_EQ(ResolveProgram("no-such-program-kovin", folder), QString());
    EXPECT_EQ(StartProgram("no-such-program-kovin --x", folder), 2);
    EXPECT_GT(StartProgram("Pontoon.EXE", folder), 32);
    testutil::WriteAll(folder + "notexec", "x");
    // A file without execute permission is not resolved, even when it is given with its folder.
    EXPECT_EQ(ResolveProgram(folder + "notexec", folder), QString());
    EXPECT_TRUE(ExeNameMatches("pontoon", "Pontoon.EXE"));
    EXPECT_TRUE(ExeNameMatches("Pontoon.exe", "pontoon.EXE"));
    EXPECT_FALSE(ExeNameMatches("pontoon2", "Pontoon.EXE"));
}

struct ShellOpenFixture : ::testing::Test {
    QTemporaryDir bin;
    QByteArray oldPath = qgetenv("PATH");
    void fakeOpener(const QByteArray& body) {
        const QString p = bin.filePath("xdg-open");
        testutil::WriteAll(p, "#!/bin/sh\n" + body);
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);
    }
    void TearDown() override { qputenv("PATH", oldPath); }
};

TEST_F(ShellOpenFixture, ResultCodes) {
    QTemporaryDir docs;
    const QString doc = docs.filePath("kovin.pdf");
    // The document does not exist yet, so the result is 2.
    EXPECT_EQ(ShellOpen(doc), 2);
    testutil::WriteAll(doc, "%PDF");
    const QString log = docs.filePath("opened");
    // The script records its first argument, so the test can check which path ShellOpen passed on.
    fakeOpener("echo \"$1\" > '" + log.toLocal8Bit() + "'\nexit 0\n");
    EXPECT_GT(ShellOpen(doc), 32);
    EXPECT_EQ(testutil::ReadAll(log).trimmed(), doc.toLocal8Bit());
    fakeOpener("exit 3\n"); // xdg-open: no program for the type
    EXPECT_EQ(ShellOpen(doc), 31);
}

TEST(UserRegistry, KeysBecomeSettingsOfTheUser) {
    {
        // Backslashes and slashes both separate key parts, so both spellings reach the same
        // settings file.
        UserRegistry reg("Software\\HVL\\Pontoon");
        EXPECT_FALSE(reg.ValueExists("Port"));
        // The key is missing, so the default is returned.
        EXPECT_EQ(reg.ReadInteger("Port", 30000), 30000);
        reg.WriteString("Port", "30001");
        reg.WriteString("Visible", "0");
        reg.Sync();
        EXPECT_TRUE(reg.FileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }
    UserRegistry again("Software/HVL/Pontoon");
    // The value was stored as the string "30001" and is read back as a number.
    EXPECT_EQ(again.ReadInteger("Port", 0), 30001);
    EXPECT_EQ(again.ReadString("Visible"), "0");
    // A key path holding an INI name maps to a file chosen by that name only; the folder in front
    // does not matter, as the lookup from /elsewhere shows.
    UserRegistry byFile("/opt/kovin/KOVINWIN.INI/Daten");
    byFile.WriteString("Left", "10");
    byFile.Sync();
    EXPECT_TRUE(byFile.FileName().endsWith("/KOVIN/KOVINWIN.INI.conf")) << byFile.FileName().toStdString();
    EXPECT_EQ(UserRegistry("/elsewhere/KOVINWIN.INI/Daten").ReadString("Left"), "10");
}

TEST(PlacementStore, KeepsGeometryStateAndValuesInAnIniSection) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("KOVINWIN.INI");
    {
        QWidget w;
        // The store has the widget as its parent, so it is deleted with it when the scope ends.
        auto* store = new TFormStorage(&w);
        store->SetIniFile(ini, "Diagramm");
        store->StoredValues.insert("EditZeit.Tag", "3");
        w.setGeometry(40, 50, 300, 200);
        w.show();
        store->StoredValues["EditZeit.Tag"] = "4";
        // Closing the window writes its geometry and the stored values to the Diagramm section.
        w.close();
    }
    QWidget w;
    auto* store = new TFormStorage(&w);
    store->SetIniFile(ini, "Diagramm");
    // The "0" inserted here is only a default; showing the window loads the stored "4" over it.
    store->StoredValues.insert("EditZeit.Tag", "0");
    int restored = 0;
    QObject::connect(store, &TFormStorage::RestorePlacement, [&] { ++restored; });
    w.show();
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(store->ReadValue("EditZeit.Tag"), "4");
    EXPECT_EQ(w.size(), QSize(300, 200));
}

// A placement file that cannot be written loses the placement, never the window: the
// close goes through and nothing escapes into the event loop.
TEST(PlacementStore, FileThatCannotBeWrittenDoesNotStopTheClose) {
    for (const QString& ini :
         {QStringLiteral("/proc/kovin-no-folder/KOVINWIN.INI"), QStringLiteral("/proc/version")}) {
        QWidget w;
        auto* store = new TFormStorage(&w);
        store->SetIniFile(ini, "Main");
        int saves = 0;
        QObject::connect(store, &TFormStorage::SavePlacement, [&] { ++saves; });
        w.show();
        store->WriteValue("OpenDialogMira.FileName", "x.dbf"); // a value written at once, not only on close
        EXPECT_NO_THROW(w.close()) << ini.toStdString();
        EXPECT_FALSE(w.isVisible());
        // SavePlacement is still emitted once, even though the write cannot succeed.
        EXPECT_EQ(saves, 1);
    }
}

} // namespace
