#pragma once
// A remote Bluetooth LE device as the MLDP link uses it. The layer raises the events
// on the main thread.
#include "bridge/BleCharacteristic.h"
#include "bridge/BleService.h"

#include <functional>
#include <memory>
#include <QList>
#include <QString>

class BleDevice {
public:
    virtual ~BleDevice() = default;
    // The advertised name.
    virtual QString DeviceName() const = 0;
    // Connects and discovers the GATT services; OnServicesDiscovered follows once
    // all are known. A device that cannot be reached never raises it.
    virtual bool DiscoverServices() = 0;
    virtual void SetCharacteristicNotification(const BleCharacteristicPtr& characteristic, bool enable) = 0;
    // Writes the characteristic's local value; OnCharacteristicWrite confirms it.
    virtual bool WriteCharacteristic(const BleCharacteristicPtr& characteristic) = 0;

    // Status 0 is success; anything else is the layer's error code.
    std::function<void(const QList<BleServicePtr>& services)> OnServicesDiscovered;
    std::function<void(const BleCharacteristicPtr& characteristic, int status)> OnCharacteristicRead;
    std::function<void(const BleCharacteristicPtr& characteristic, int status)> OnCharacteristicWrite;
    std::function<void()> OnDisconnect;
};

using BleDevicePtr = std::shared_ptr<BleDevice>;
