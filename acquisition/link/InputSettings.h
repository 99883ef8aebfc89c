#pragma once
// The settings section Eingang of the settings file: the analyser's port, type and
// rate, the adapter analyser last chosen, the bridge's address and whether bridge mode
// was on. Keys are read and written in the order and spelling the file has always had.
#include "acquisition/link/DeviceType.h"
#include "acquisition/link/InputState.h"

#include <QString>

// Where the bridge listens unless the settings say otherwise.
inline QString DefaultBridgeHost() {
    return QStringLiteral("localhost");
}
inline constexpr int DefaultBridgePort = 30000;

struct TInputSettings {
    QString BleName;                             // VX2400_NAME
    QString BleMac;                              // VX2400_MAC; a saved adapter analyser
    QString BridgeHost = DefaultBridgeHost();    // HOST, only read
    int BridgePort = DefaultBridgePort;          // PORT, only read
    int ComPort = -1;                            // Comport
    TDeviceType DeviceType = TDeviceType::Hvl80; // Geraet
    int Baud = DefaultBaud;                      // Baudrate
    bool BridgeMode = false;                     // TCP_ACTIVE = 1

    // Missing keys keep the values above.
    static TInputSettings Load(const QString& fileName);
    // Writes every key but HOST and PORT; an IniFileError reaches the caller.
    void Save(const QString& fileName) const;
};
