/*
 * Tests the process-wide settings. InitProgramPaths derives the program folder and file names from
 * a program path, and ResetSettingsToInitial restores the defaults. ReadSettings loads the INI
 * file leniently, and WriteSettings writes every key back in one replace. The fixture points the
 * paths into a fresh temporary folder and resets the values before each test, because the settings
 * are global and would otherwise leak between tests. The last two tests cover TMeasurementSet's
 * bounds and the per-channel unit and factor tables.
 */
#include "acquisition/core/Settings.h"
#include "platform/IniFile.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

using testutil::ReadAll;
using testutil::WriteAll;

namespace {

struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override {
        // The argument is a program file path; its folder, with a trailing slash, becomes
        // ProgramDir.
        InitProgramPaths(dir.filePath("kovin"));
        ResetSettingsToInitial();
    }
    QString ini() const { return dir.filePath("Kovin.ini"); }
};

TEST_F(SettingsFixture, PathsAndInitialValues) {
    EXPECT_EQ(ProgramDir, dir.path() + "/");
    EXPECT_EQ(PlacementIniName, dir.path() + "/KOVINWIN.INI");
    EXPECT_EQ(ActivityO2, 20.0);
    EXPECT_EQ(O2ReferenceValue, 3.0);
    EXPECT_TRUE(DataPath.isEmpty());
    EXPECT_EQ(ProgramVersion, "6.6,005");
}

TEST_F(SettingsFixture, FirstStartWithoutFileThenWrite) {
    // With no file, every value keeps its default and DataPath becomes "Daten/" under ProgramDir.
    ReadSettings();
    EXPECT_EQ(DataPath, ProgramDir + "Daten/");
    EXPECT_EQ(ActivityO2, 20.0);
    EXPECT_EQ(O2ReferenceValue, 3.0);
    EXPECT_FALSE(ShowMg || O2Reference || BonusAllowed || TcpButtonVisible);
    EXPECT_TRUE(LanguageName.isEmpty());
    EXPECT_FALSE(QFile::exists(ini())); // reading writes nothing
    WriteSettings();
    // The file is written with CRLF line ends, comma decimals and flags as 0 or 1.
    const QByteArray expected =
        "[Tabellen]\r\nDatenpfad=" + ProgramDir.toUtf8() +
        "Daten/\r\nAktivO2=20,0\r\n\r\n"
        "[Main]\r\nlanguage=\r\nMG=0\r\nBezug=0\r\nBONUS=0\r\nTcpButton=0\r\nBezugO2=3,0\r\n";
    EXPECT_EQ(ReadAll(ini()), expected);
}

TEST_F(SettingsFixture, LenientValuesAsWrittenByHand) {
    // Section and key names match in any case, and a point decimal is accepted. "0x10" and "2"
    // both read as true and are written back as "1".
    WriteAll(
        dir.filePath("KOVIN.INI"), // any case of the name
        "[TABELLEN]\nAKTIVO2=19.5\n[main]\nMG=yes\nBEZUG=1\nbonus=0x10\nTcpButton=2\nBEZUGO2=  O2 ref 6,5\n"
        "Language=ENGLISH\n[Eingang]\nCOMPORT=3\n");
    ReadSettings();
    EXPECT_DOUBLE_EQ(ActivityO2, 19.5);
    EXPECT_FALSE(ShowMg); // "yes" is not a number: default
    EXPECT_TRUE(O2Reference);
    EXPECT_TRUE(BonusAllowed);
    EXPECT_TRUE(TcpButtonVisible);
    EXPECT_DOUBLE_EQ(O2ReferenceValue, 2.0); // the digit in "O2" starts the number
    EXPECT_EQ(LanguageName, "ENGLISH");
    WriteSettings();
    IniFile f(dir.filePath("KOVIN.INI"));
    EXPECT_EQ(f.ReadString("Main", "Bezug", ""), "1");
    EXPECT_EQ(f.ReadString("Main", "TcpButton", ""), "1");
    EXPECT_EQ(f.ReadString("Tabellen", "AktivO2", ""), "19,5");
    EXPECT_EQ(f.ReadString("Eingang", "COMPORT", ""), "3"); // other sections survive
    EXPECT_FALSE(QFile::exists(ini()));                     // the existing spelling was used
}

TEST_F(SettingsFixture, EmptyOrJunkDoubleIsZeroMissingIsDefault) {
    // A key that is present but empty or not a number reads as 0. A missing key keeps its default,
    // as BezugO2's 3.0 shows below.
    WriteAll(ini(), "[Tabellen]\nAktivO2=\n[Main]\nBezugo2=abc\n");
    ReadSettings();
    EXPECT_EQ(ActivityO2, 0.0);
    EXPECT_EQ(O2ReferenceValue, 0.0);
    WriteAll(ini(), "[Tabellen]\nAktivO2=19,5\n");
    ReadSettings();
    EXPECT_DOUBLE_EQ(ActivityO2, 19.5);
    EXPECT_EQ(O2ReferenceValue, 3.0);
}

TEST_F(SettingsFixture, WriteErrorReachesCallerAndMemoryStays) {
    // A folder under /proc cannot be created, so the write fails.
    InitProgramPaths("/proc/kovin-no-folder/kovin");
    ShowMg = true;
    EXPECT_THROW(WriteSettings(), IniFileError);
    // The failed write leaves the values in memory as they were.
    EXPECT_TRUE(ShowMg);
}

// Every key goes into the file in one replace, so a crash never leaves it half updated:
// the folder sees the settings file arrive exactly once.
TEST_F(SettingsFixture, WriteIsOneReplaceOfTheFile) {
    WriteAll(ini(), "[Tabellen]\r\nAktivO2=20,0\r\n[Eingang]\r\nComport=5\r\n");
    ShowMg = true;
    ActivityO2 = 19.5;
    // Non-blocking, so the read loop below ends once the queued events are drained.
    const int fd = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    // Watches for a file moved into the folder or closed after writing.
    ASSERT_GE(inotify_add_watch(fd, dir.path().toLocal8Bit().constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    WriteSettings();
    int arrivals = 0;
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        // Events vary in length: each header is followed by e->len bytes of name.
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len && QString::fromLocal8Bit(e->name) == "Kovin.ini") ++arrivals;
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(fd);
    EXPECT_EQ(arrivals, 1);
    const IniFile f(ini());
    EXPECT_EQ(f.ReadString("Main", "MG", ""), "1");
    EXPECT_EQ(f.ReadString("Tabellen", "AktivO2", ""), "19,5");
    EXPECT_EQ(f.ReadString("Eingang", "Comport", ""), "5");
}

// Channels are numbered 1 to ChannelCount, and index 0 or 15 throws std::out_of_range. Clear
// zeroes every value, flag and the sample count.
TEST(MeasurementSet, ClearedWhole) {
    TMeasurementSet a{};
    for (int i = 1; i <= ChannelCount; ++i) {
        a.Values[i] = 20.9 + i;
        a.Present[i] = true;
    }
    a.SampleCount = 7;
    a.Clear();
    for (int i = 1; i <= ChannelCount; ++i) {
        EXPECT_EQ(a.Values[i], 0.0) << i;
        EXPECT_FALSE(a.Present[i]) << i;
    }
    EXPECT_EQ(a.SampleCount, 0);
    EXPECT_THROW(a.Values[0], std::out_of_range);
    EXPECT_THROW(a.Present[15], std::out_of_range);
}

// These tables are indexed from 0 to ChannelCount. Referenced is true exactly for channels 3 to 7.
TEST(ChannelTables, UnitsAndFactors) {
    EXPECT_EQ(UnitsPpm[3], "ppm");
    EXPECT_EQ(UnitsMg[7], "mg");
    EXPECT_EQ(UnitsMg[8], QStringLiteral("°C"));
    EXPECT_TRUE(UnitsPpm[10].isEmpty());
    EXPECT_DOUBLE_EQ(MgFactor[7], 2.86);
    EXPECT_DOUBLE_EQ(MgFactor[0], 0.0);
    for (int i = 0; i <= ChannelCount; ++i)
        EXPECT_EQ(Referenced[i], i >= 3 && i <= 7) << i;
}

} // namespace
