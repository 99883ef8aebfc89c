#pragma once
// Process-wide data of the acquisition program: the measurement sets, the channel
// tables and the general settings with their file.
#include <array>
#include <cstdint>
#include <QString>
#include <stdexcept>

inline constexpr int ChannelCount = 14;

// An array indexed from 1 to N that refuses any other index with a range error, so a
// wrong channel number is reported instead of reading beside the array.
template <typename T, int N> struct OneBased {
    T Items[N];
    T& operator[](int i) {
        if (i < 1 || i > N) throw std::out_of_range("channel index out of range");
        return Items[i - 1];
    }
    const T& operator[](int i) const {
        if (i < 1 || i > N) throw std::out_of_range("channel index out of range");
        return Items[i - 1];
    }
};

// Channels: 1 O2, 2 CO2, 3 CO, 4 NO, 5 NO2, 6 NOx, 7 SO2, 8 air temperature,
// 9 flue gas temperature, 10 lambda, 11 efficiency, 12 draught/pressure,
// 13 flue gas loss, 14 reference O2.
struct TMeasurementSet {
    OneBased<double, ChannelCount> Values;
    OneBased<bool, ChannelCount> Present;
    int32_t SampleCount;
    void Clear();
};

enum Channel : int {
    chO2 = 1,
    chCO2,
    chCO,
    chNO,
    chNO2,
    chNOx,
    chSO2,
    chTL,
    chTG,
    chLambda,
    chEta,
    chP,
    chQA,
    chO2Ref
};

extern TMeasurementSet MeasuredValues;
extern TMeasurementSet PendingValues;

// Indexed 0 to 14; entry 0 is empty.
extern const std::array<QString, ChannelCount + 1> UnitsPpm;
extern const std::array<QString, ChannelCount + 1> UnitsMg;
extern const std::array<double, ChannelCount + 1> MgFactor;
extern const std::array<bool, ChannelCount + 1> Referenced;

extern QString ProgramDir;       // folder of the executable, ending with "/"
extern QString PlacementIniName; // ProgramDir + "KOVINWIN.INI"
extern const QString ProgramVersion;

// The general settings with their start values (before ReadSettings); ReadSettings
// gives a missing key the same value, except for DataPath.
struct TGeneralSettings {
    QString DataPath;
    double ActivityO2 = 20.0;
    QString LanguageName;
    bool ShowMg = false;
    bool O2Reference = false;
    double O2ReferenceValue = 3.0;
    bool BonusAllowed = false;
    bool TcpButtonVisible = false;
    bool German = false;
};
extern TGeneralSettings GeneralSettings;

// Each setting by its own name.
extern QString& DataPath;
extern double& ActivityO2;
extern QString& LanguageName;
extern bool& ShowMg;
extern bool& O2Reference;
extern double& O2ReferenceValue;
extern bool& BonusAllowed;
extern bool& TcpButtonVisible;
extern bool& German;

// Sets ProgramDir and PlacementIniName from the executable's full path.
void InitProgramPaths(const QString& executablePath);

// ProgramDir + "Kovin.ini", found without regard to case.
QString SettingsFileName();

void ReadSettings();
// Throws IniFileError when the file cannot be written; the values in memory stay.
void WriteSettings();

// Back to the values before ReadSettings (for a fresh start within one process).
void ResetSettingsToInitial();
