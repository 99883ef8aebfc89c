/*
 * Groups a service UUID with the characteristics a device reported for it. The list holds shared
 * pointers, so a characteristic reached through a service can be the very object the device later
 * updates.
 */
#pragma once
// One discovered GATT service with its characteristics in the device's order.
#include "bridge/BleCharacteristic.h"

#include <memory>
#include <QBluetoothUuid>
#include <QList>

class BleService {
public:
    BleService(const QBluetoothUuid& uuid, const QList<BleCharacteristicPtr>& characteristics)
        : FUuid(uuid), FCharacteristics(characteristics) {}
    QBluetoothUuid UUID() const { return FUuid; }
    const QList<BleCharacteristicPtr>& Characteristics() const { return FCharacteristics; }

private:
    QBluetoothUuid FUuid;
    QList<BleCharacteristicPtr> FCharacteristics;
};

using BleServicePtr = std::shared_ptr<BleService>;
