/*
 * Declares the Qt-backed device, which owns its controller and service objects and ties each
 * exposed characteristic to its Qt counterpart.
 */
#pragma once
// A remote device through QLowEnergyController: connect, discover every service with
// its details, notifications through the client characteristic configuration
// descriptor, writes with response.
#include "bridge/BleDevice.h"

#include <QBluetoothDeviceInfo>
#include <QLowEnergyCharacteristic>
#include <QObject>
#include <QPointer>
#include <vector>

class QLowEnergyController;
class QLowEnergyService;

class QtBleDevice : public QObject, public BleDevice {
public:
    explicit QtBleDevice(const QBluetoothDeviceInfo& info);
    ~QtBleDevice() override;
    QString DeviceName() const override;
    bool DiscoverServices() override;
    void SetCharacteristicNotification(const BleCharacteristicPtr& characteristic, bool enable) override;
    bool WriteCharacteristic(const BleCharacteristicPtr& characteristic) override;

private:
    // Ties an exposed characteristic to the service and the Qt characteristic it is read and
    // written through.
    struct Entry {
        QLowEnergyService* Service = nullptr;
        QLowEnergyCharacteristic Native;
        BleCharacteristicPtr Characteristic;
    };
    void discoverDetails();
    void serviceReady();
    void received(QLowEnergyService* service, const QLowEnergyCharacteristic& c, const QByteArray& value);
    BleCharacteristicPtr find(QLowEnergyService* service, const QLowEnergyCharacteristic& c) const;

    QBluetoothDeviceInfo FInfo;
    // A QPointer, so it reads as null once the controller object is gone.
    QPointer<QLowEnergyController> FController;
    std::vector<QLowEnergyService*> FServices;
    std::vector<Entry> FEntries;
    // Services whose details are still being discovered.
    int FPending = 0;
    // Target of the most recent WriteCharacteristic; null before the first one.
    BleCharacteristicPtr FLastWritten;
};
