#pragma once
// The process-wide Bluetooth LE manager: radio state and device discovery.
#include "bridge/BleDevice.h"

#include <functional>
#include <QList>

class BleManager {
public:
    virtual ~BleManager() = default;
    // A radio is present and switched on.
    virtual bool RadioOn() const = 0;
    // Scans for `timeoutMs`; OnDiscoveryLEEnd follows once with the devices found in
    // the order found. A time of 0 or less ends the scan at once.
    virtual bool StartDiscovery(int timeoutMs) = 0;

    std::function<void(const QList<BleDevicePtr>& devices)> OnDiscoveryLEEnd;

    // The real radio through BlueZ, or the scripted peripheral when the environment
    // variable PONTOON_BLE_SCRIPT names a script file.
    static BleManager* Current();
    // Drops the manager, so the next Current() starts afresh (tests).
    static void ResetCurrent();
};
