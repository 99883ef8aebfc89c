#pragma once
// The real Bluetooth LE manager: the local adapter and LE discovery through
// QtBluetooth over BlueZ.
#include "bridge/BleManager.h"

#include <QObject>
#include <QPointer>

class QBluetoothDeviceDiscoveryAgent;

class QtBleManager : public QObject, public BleManager {
public:
    QtBleManager();
    ~QtBleManager() override;
    bool RadioOn() const override;
    bool StartDiscovery(int timeoutMs) override;

private:
    void finish();

    QPointer<QBluetoothDeviceDiscoveryAgent> FAgent;
};
