#pragma once
// The settings section Eingang of the settings file: the analyser's port, type and
// rate, the adapter analyser last chosen, the bridge's address and whether bridge mode
// was on. Keys are read and written in the order and spelling the file has always had.
#include <QString>

struct TInputSettings {
    QString BleName;                                  // VX2400_NAME
    QString BleMac;                                   // VX2400_MAC; a saved adapter analyser
    QString BridgeHost = QStringLiteral("localhost"); // HOST, only read
    int BridgePort = 30000;                           // PORT, only read
    int ComPort = -1;                                 // Comport
    int DeviceType = 3;                               // Geraet
    int Baud = 9600;                                  // Baudrate
    bool BridgeMode = false;                          // TCP_ACTIVE = 1

    // Missing keys keep the values above.
    static TInputSettings Load(const QString& fileName);
    // Writes every key but HOST and PORT; an IniFileError reaches the caller.
    void Save(const QString& fileName) const;
};
