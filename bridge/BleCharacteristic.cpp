/*
 * Builds characteristics and names their UUIDs: a 16-bit UUID that Qt knows gets its standard
 * name, and any other UUID gets its upper-case braced form.
 */
#include "bridge/BleCharacteristic.h"

BleCharacteristic::BleCharacteristic(const QBluetoothUuid& uuid, int properties, int handle)
    : FUuid(uuid), FProperties(properties), FHandle(handle) {}

QString BleCharacteristic::UUIDName() const {
    bool ok = false;
    const quint16 shortId = FUuid.toUInt16(&ok);
    if (ok) {
        const QString known =
            QBluetoothUuid::characteristicToString(QBluetoothUuid::CharacteristicType(shortId));
        if (!known.isEmpty()) return known;
    }
    return FUuid.toString(QUuid::WithBraces).toUpper();
}
