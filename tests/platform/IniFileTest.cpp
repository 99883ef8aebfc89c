/*
 * Tests IniFile on files in a temporary folder. Sections and keys match without case, the first
 * match wins, every call reads the disk afresh and any line ending is accepted. Writes change only
 * the affected line and append missing keys and sections, stored as Windows-1252 with CRLF. A file
 * that cannot be written or read makes a write throw IniFileError and is left as it was.
 */
#include "platform/IniFile.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using testutil::ReadAll;
using testutil::WriteAll;

namespace {

// The file does not exist until a test writes it, and it goes away with the fixture's folder.
struct IniFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Kovin.ini"); }
};

TEST_F(IniFixture, ReadsSectionsAndKeysWithoutCaseFirstMatchWins) {
    WriteAll(
        path(),
        "[main]\r\nMG = 1 \r\nmg=0\r\n[MAIN]\r\nLanguage=ENGLISH\r\n[Tabellen]\r\nDatenpfad=/daten/\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "mg", "x"), "1");       // first key of the first section counts
    EXPECT_EQ(ini.ReadString("Main", "language", "x"), "x"); // only the first [main] is searched
    EXPECT_EQ(ini.ReadString("TABELLEN", "DATENPFAD", ""), "/daten/");
    EXPECT_EQ(ini.ReadString("Nope", "MG", "def"), "def");
    EXPECT_TRUE(ini.ValueExists("main", "MG"));
    EXPECT_FALSE(ini.ValueExists("main", "BONUS"));
}

TEST_F(IniFixture, SectionValuesInOneReadFirstKeyWins) {
    testutil::WriteAll(
        path(), "[Ports]\r\nCOM1=/dev/ttyS0\r\ncom1=/dev/other\r\nCom12=/dev/ttyUSB0\r\n[X]\r\nCOM2=no\r\n");
    // Keys come back upper-cased, so Com12 becomes COM12. The later com1 is dropped, and COM2 from
    // [X] is not included.
    const QHash<QString, QString> v = IniFile(path()).ReadSectionValues("PORTS");
    EXPECT_EQ(v, (QHash<QString, QString>{{"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyUSB0"}}));
}

TEST_F(IniFixture, EmptyValueIsNotMissing) {
    WriteAll(path(), "[Tabellen]\nAktivO2=\n");
    IniFile ini(path());
    // A key with nothing after the equals sign yields an empty string, not the default 20.0.
    EXPECT_EQ(ini.ReadString("Tabellen", "AktivO2", "20.0"), "");
    EXPECT_EQ(ini.ReadString("Tabellen", "Missing", "20.0"), "20.0");
}

TEST_F(IniFixture, IntegersAndBooleans) {
    WriteAll(path(), "[M]\na=0x1F\nb=yes\nc=2\nd=0\ne= -7 \nf=$10\ng=12abc\n");
    IniFile ini(path());
    // The 0x and $ prefixes read as hex, so 0x1F is 31 and $10 is 16, and blanks are trimmed, so "
    // -7 " is -7. "yes" and "12abc" fall back to the default.
    EXPECT_EQ(ini.ReadInteger("M", "a", -1), 31);
    EXPECT_EQ(ini.ReadInteger("M", "b", -1), -1);
    EXPECT_EQ(ini.ReadInteger("M", "e", 0), -7);
    EXPECT_EQ(ini.ReadInteger("M", "f", 0), 16);
    EXPECT_EQ(ini.ReadInteger("M", "g", 5), 5);
    EXPECT_FALSE(ini.ReadBool("M", "b", false));
    // Booleans read as integers: 2 is true, and 0 is false even when the default is true.
    EXPECT_TRUE(ini.ReadBool("M", "c", false));
    EXPECT_FALSE(ini.ReadBool("M", "d", true));
    EXPECT_TRUE(ini.ReadBool("M", "missing", true));
}

TEST_F(IniFixture, LineEndsOfEveryKindAndNoTrailingNewline) {
    const QByteArray variants[] = {"[A]\r\nk=1\r\n[B]\r\nk=2", "[A]\nk=1\n[B]\nk=2", "[A]\rk=1\r[B]\rk=2"};
    for (const QByteArray& v : variants) {
        WriteAll(path(), v);
        IniFile ini(path());
        EXPECT_EQ(ini.ReadString("A", "k", ""), "1") << v.constData();
        EXPECT_EQ(ini.ReadString("B", "k", ""), "2") << v.constData();
    }
}

// Bezug keeps its place but takes the spelling passed in. BONUS goes after the last key of [Main],
// before its blank line. [Tabellen] is appended after a blank line, and the unterminated junk line
// gets a CRLF first.
TEST_F(IniFixture, WriteChangesOnlyItsLineAndKeepsJunk) {
    WriteAll(path(), "; comment\r\njunk line without "
                     "equals\r\n[Eingang]\r\nCOMPORT=3\r\n\r\n[Main]\r\nBEZUG=1\r\nMG=0\r\n\r\n"
                     "[Other]\r\nx=y\r\n\xFF\xE4garbage");
    IniFile ini(path());
    ini.WriteString("Main", "Bezug", "0");
    ini.WriteString("Main", "BONUS", "1");
    ini.WriteString("Tabellen", "AktivO2", "20,0");
    const QByteArray after = ReadAll(path());
    EXPECT_EQ(
        after,
        QByteArray(
            "; comment\r\njunk line without equals\r\n[Eingang]\r\nCOMPORT=3\r\n\r\n[Main]\r\nBezug=0\r\n"
            "MG=0\r\nBONUS=1\r\n\r\n[Other]\r\nx=y\r\n\xFF\xE4garbage\r\n\r\n[Tabellen]\r\nAktivO2=20,"
            "0\r\n"));
}

TEST_F(IniFixture, MissingFileIsCreatedOnWriteAndReadsAsDefaults) {
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "MG", "d"), "d");
    ini.WriteString("Main", "MG", "1");
    EXPECT_EQ(ReadAll(path()), QByteArray("[Main]\r\nMG=1\r\n"));
}

TEST_F(IniFixture, Windows1252OnDisk) {
    IniFile ini(path());
    ini.WriteString("Main", "Text", QStringLiteral("Größe €"));
    // In Windows-1252, ö is F6, ß is DF and € is 80. Reading converts them back.
    EXPECT_EQ(ReadAll(path()), QByteArray("[Main]\r\nText=Gr\xF6\xDF"
                                          "e \x80\r\n"));
    EXPECT_EQ(ini.ReadString("main", "text", ""), QStringLiteral("Größe €"));
}

TEST_F(IniFixture, WriteProtectedFolderThrowsAndLeavesFile) {
    // Root ignores file permissions, so a path under /proc, where no file can be created, makes
    // the write fail instead.
    if (geteuid() == 0) {
        // root writes anyway; a file on a read-only path stands in.
        IniFile ini("/proc/kovin-test/Kovin.ini");
        EXPECT_THROW(ini.WriteString("Main", "MG", "1"), IniFileError);
        return;
    }
    WriteAll(path(), "[Main]\r\nMG=0\r\n");
    QFile::setPermissions(path(), QFileDevice::ReadOwner);
    // Both the file and its folder are read-only. Write access to the folder comes back before the
    // content check, so the folder can be removed afterwards.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    IniFile ini(path());
    EXPECT_THROW(ini.WriteString("Main", "MG", "1"), IniFileError);
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path()), QByteArray("[Main]\r\nMG=0\r\n"));
}

TEST_F(IniFixture, FileThatCannotBeReadIsNeverReplaced) {
    // A directory under the file's name yields defaults. The write throws and leaves the directory
    // in place.
    QDir().mkpath(path()); // something that exists under the name but reads as nothing
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "MG", "d"), "d");
    EXPECT_THROW(ini.WriteString("Main", "MG", "1"), IniFileError);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(IniFixture, ReadsAfreshEveryCall) {
    IniFile ini(path());
    // The object exists before the file does and still sees each rewrite, so nothing is cached
    // between calls.
    WriteAll(path(), "[Main]\nMG=1\n");
    EXPECT_EQ(ini.ReadString("Main", "MG", ""), "1");
    WriteAll(path(), "[Main]\nMG=2\n");
    EXPECT_EQ(ini.ReadString("Main", "MG", ""), "2");
}

} // namespace
