/*
 * Holds the process-wide measurement sets, the per-channel unit, factor and reference tables, and
 * the general settings with their file beside the executable. InitProgramPaths must run first,
 * because SettingsFileName and the default data path are built from ProgramDir. The named setting
 * references all point into the single GeneralSettings object. ReadSettings, WriteSettings and
 * ResetSettingsToInitial therefore work on the same storage the rest of the program reads.
 */
#include "acquisition/core/Settings.h"

#include "common/Helpers.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"
#include "platform/ProductNames.h"

#include <cstring>
#include <QFileInfo>

void TMeasurementSet::Clear() {
    // Zeroing the raw bytes gives every value 0.0, every Present flag false and SampleCount 0.
    // This holds only while the set contains nothing but plain doubles, bools and integers.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

TMeasurementSet MeasuredValues{};
TMeasurementSet PendingValues{};

// Indexed by Channel. UnitsMg differs only in channels 3 to 7, which read mg instead of ppm, and
// lambda (10) has no unit in either table.
const std::array<QString, ChannelCount + 1> UnitsPpm = {QString(),
                                                        QStringLiteral("V%"),
                                                        QStringLiteral("V%"),
                                                        QStringLiteral("ppm"),
                                                        QStringLiteral("ppm"),
                                                        QStringLiteral("ppm"),
                                                        QStringLiteral("ppm"),
                                                        QStringLiteral("ppm"),
                                                        QStringLiteral("°C"),
                                                        QStringLiteral("°C"),
                                                        QString(),
                                                        QStringLiteral("%"),
                                                        QStringLiteral("hPa"),
                                                        QStringLiteral("%"),
                                                        QStringLiteral("V%")};
const std::array<QString, ChannelCount + 1> UnitsMg = {QString(),
                                                       QStringLiteral("V%"),
                                                       QStringLiteral("V%"),
                                                       QStringLiteral("mg"),
                                                       QStringLiteral("mg"),
                                                       QStringLiteral("mg"),
                                                       QStringLiteral("mg"),
                                                       QStringLiteral("mg"),
                                                       QStringLiteral("°C"),
                                                       QStringLiteral("°C"),
                                                       QString(),
                                                       QStringLiteral("%"),
                                                       QStringLiteral("hPa"),
                                                       QStringLiteral("%"),
                                                       QStringLiteral("V%")};
// Channels 3 to 7 carry their own factor and every other channel has 1; entry 0 is never a
// channel.
const std::array<double, ChannelCount + 1> MgFactor = {0, 1, 1, 1.25, 1.34, 2.05, 2.05, 2.86,
                                                       1, 1, 1, 1,    1,    1,    1};
// True only for channels 3 to 7, the same channels that change unit between the two unit tables.
const std::array<bool, ChannelCount + 1> Referenced = {false, false, false, true,  true,  true,  true, true,
                                                       false, false, false, false, false, false, false};

QString ProgramDir;
QString PlacementIniName;
TGeneralSettings GeneralSettings;
// Each name is a reference into GeneralSettings. A whole-struct assignment, such as the one in
// ResetSettingsToInitial, therefore changes what all these names read.
QString& DataPath = GeneralSettings.DataPath;
double& ActivityO2 = GeneralSettings.ActivityO2;
QString& LanguageName = GeneralSettings.LanguageName;
bool& ShowMg = GeneralSettings.ShowMg;
bool& O2Reference = GeneralSettings.O2Reference;
double& O2ReferenceValue = GeneralSettings.O2ReferenceValue;
bool& BonusAllowed = GeneralSettings.BonusAllowed;
bool& TcpButtonVisible = GeneralSettings.TcpButtonVisible;
bool& German = GeneralSettings.German;
const QString ProgramVersion = QStringLiteral("6.6,005");

void InitProgramPaths(const QString& executablePath) {
    // absolutePath drops the file name; the separator added at the end lets file names be appended
    // to ProgramDir directly.
    ProgramDir = AddBackslash(QFileInfo(executablePath).absolutePath());
    PlacementIniName = ProgramDir + QStringLiteral("KOVINWIN.INI");
    SetProductNames({QStringLiteral("KOVIN"), QStringLiteral("KOVIN_COMPORT_TABLE")});
}

QString SettingsFileName() {
    return FindFileNoCase(ProgramDir, QStringLiteral("Kovin.ini"));
}

void ResetSettingsToInitial() {
    // Assigns a default-constructed set, so DataPath becomes empty again and the numbers return to
    // their member initialisers, 20.0 and 3.0.
    GeneralSettings = {};
}

namespace {
// A stored number goes through StrToFloatLoose, so a text that does not parse gives
// 0.0; only a missing key gives the default.
double readLooseFloat(const IniFile& ini, const QString& section, const QString& key, double Default) {
    return ini.ValueExists(section, key) ? StrToFloatLoose(ini.ReadString(section, key, QString())) : Default;
}
} // namespace

void ReadSettings() {
    // d supplies every default except DataPath, whose default is ProgramDir plus Daten/ rather
    // than d's empty text. German is neither read nor written here.
    const TGeneralSettings d;
    const IniFile ini(SettingsFileName());
    const QString tab = QStringLiteral("Tabellen");
    const QString main = QStringLiteral("Main");
    DataPath = ini.ReadString(tab, QStringLiteral("Datenpfad"), ProgramDir + QStringLiteral("Daten/"));
    LanguageName = ini.ReadString(main, QStringLiteral("language"), d.LanguageName);
    ShowMg = ini.ReadBool(main, QStringLiteral("MG"), d.ShowMg);
    O2Reference = ini.ReadBool(main, QStringLiteral("BEZUG"), d.O2Reference);
    BonusAllowed = ini.ReadBool(main, QStringLiteral("BONUS"), d.BonusAllowed);
    TcpButtonVisible = ini.ReadBool(main, QStringLiteral("TcpButton"), d.TcpButtonVisible);
    O2ReferenceValue = readLooseFloat(ini, main, QStringLiteral("Bezugo2"), d.O2ReferenceValue);
    ActivityO2 = readLooseFloat(ini, tab, QStringLiteral("AktivO2"), d.ActivityO2);
}

void WriteSettings() {
    IniFile ini(SettingsFileName());
    const QString tab = QStringLiteral("Tabellen");
    const QString main = QStringLiteral("Main");
    // Booleans are stored as 1 or 0, and the two numbers are written with one decimal.
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // One replace of the file: a crash never leaves it half updated.
    ini.WriteValues({{tab, QStringLiteral("Datenpfad"), DataPath},
                     {main, QStringLiteral("language"), LanguageName},
                     {main, QStringLiteral("MG"), flag(ShowMg)},
                     {main, QStringLiteral("Bezug"), flag(O2Reference)},
                     {main, QStringLiteral("BONUS"), flag(BonusAllowed)},
                     {main, QStringLiteral("TcpButton"), flag(TcpButtonVisible)},
                     {main, QStringLiteral("BezugO2"), FloatToStrDec(0, 1, O2ReferenceValue)},
                     {tab, QStringLiteral("AktivO2"), FloatToStrDec(0, 1, ActivityO2)}});
}
