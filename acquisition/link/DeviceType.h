#pragma once
// The analyser types, named as the input window's device list names them. Kovin.ini
// stores a type by its number in that list (1 to 9), and only the settings loader
// turns that number into a type; a stored number outside the list is kept as it is,
// and no parser takes its lines.
#include <QString>
#include <QStringList>

enum class TDeviceType : int {
    Hvl3300 = 1, // "HVL 3300,3800": keyword lines
    HvlMira,     // code lines, NOx formed from NO and NO2
    Hvl80,       // code lines
    HvlQuadra,   // Quadra lines
    Hvl6300,     // fixed columns
    HvlMiraNT,   // semicolon lines with a header
    HvlKQ310,    // code lines
    HvlVX5x00,   // code lines
    VX2400,      // code lines, draught with the opposite sign
};

inline constexpr TDeviceType FirstDeviceType = TDeviceType::Hvl3300;
inline constexpr TDeviceType LastDeviceType = TDeviceType::VX2400;

// The entries of the device list, in the order of the types.
const QStringList& DeviceTypeNames();
// The type at `index` of the device list, and back; an index outside the list gives a
// type no parser takes, a type outside the list the index -1.
TDeviceType DeviceTypeAt(int index);
int DeviceTypeIndex(TDeviceType type);
// The number Kovin.ini stores for a type, and the type of a stored number.
int StoredDeviceType(TDeviceType type);
TDeviceType DeviceTypeFromStored(int stored);
