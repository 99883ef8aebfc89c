/*
 * Reads and writes the input settings section through IniFile. Load starts from the struct's
 * defaults and overrides each value whose key is present. Save writes every value but the bridge
 * address.
 */
#include "acquisition/link/InputSettings.h"

#include "platform/IniFile.h"

namespace {
const QString Section = QStringLiteral("Eingang");
const QString SectionUpper = QStringLiteral("EINGANG");
} // namespace

TInputSettings TInputSettings::Load(const QString& fileName) {
    // A default-constructed copy whose fields supply the fallback for each missing key.
    const TInputSettings d;
    TInputSettings s;
    const IniFile ini(fileName);
    s.BleName = ini.ReadString(Section, QStringLiteral("VX2400_NAME"), d.BleName);
    s.BleMac = ini.ReadString(Section, QStringLiteral("VX2400_MAC"), d.BleMac);
    s.BridgeHost = ini.ReadString(Section, QStringLiteral("HOST"), d.BridgeHost);
    s.BridgePort = ini.ReadInteger(Section, QStringLiteral("PORT"), d.BridgePort);
    s.ComPort = ini.ReadInteger(Section, QStringLiteral("Comport"), d.ComPort);
    s.DeviceType = DeviceTypeFromStored(
        ini.ReadInteger(Section, QStringLiteral("Geraet"), StoredDeviceType(d.DeviceType)));
    s.Baud = ini.ReadInteger(Section, QStringLiteral("Baudrate"), d.Baud);
    // Only the stored value 1 turns bridge mode on; 0, 2 or a missing key leave it off.
    s.BridgeMode = ini.ReadInteger(Section, QStringLiteral("TCP_ACTIVE"), 0) == 1;
    return s;
}

void TInputSettings::Save(const QString& fileName) const {
    IniFile ini(fileName);
    // These keys go to the upper-case section name, and COMPORT and GERAET are spelt differently
    // from the keys Load reads; only TCP_ACTIVE is written under Section.
    ini.WriteString(SectionUpper, QStringLiteral("VX2400_NAME"), BleName);
    ini.WriteString(SectionUpper, QStringLiteral("VX2400_MAC"), BleMac);
    ini.WriteInteger(SectionUpper, QStringLiteral("COMPORT"), ComPort);
    ini.WriteInteger(SectionUpper, QStringLiteral("GERAET"), StoredDeviceType(DeviceType));
    ini.WriteInteger(SectionUpper, QStringLiteral("Baudrate"), Baud);
    ini.WriteInteger(Section, QStringLiteral("TCP_ACTIVE"), BridgeMode ? 1 : 0);
}
