#pragma once
// One device of the scripted peripheral. An MLDP device offers the MLDP service with
// its data and control characteristics and confirms every write; a plain one offers
// only a battery service.
#include "bridge/BleDevice.h"
#include "bridge/BleScript.h"

#include <memory>
#include <QByteArray>
#include <QList>
#include <QObject>

class ScriptedBleManager;

class ScriptedBleDevice : public QObject,
                          public BleDevice,
                          public std::enable_shared_from_this<ScriptedBleDevice> {
public:
    ScriptedBleDevice(ScriptedBleManager* manager, const BleScript::Device& device);
    QString DeviceName() const override { return FDevice.Name; }
    bool DiscoverServices() override;
    void SetCharacteristicNotification(const BleCharacteristicPtr& characteristic, bool enable) override;
    bool WriteCharacteristic(const BleCharacteristicPtr& characteristic) override;

    // Events of the script.
    void Complete();
    void Notify(const QByteArray& data);
    void ReadError(int status);
    void Disconnect();

    // What the bridge did to the device, for tests.
    QList<QByteArray> Written;
    QList<QBluetoothUuid> NotifyingOn;
    // The most writes that were ever waiting for their confirmation at once.
    int MostUnconfirmed = 0;
    // Writes stay unconfirmed while set (a device that never answers).
    bool HoldConfirmations = false;
    bool IsOpen() const { return FOpen; }

private:
    void finishDiscovery();

    ScriptedBleManager* FManager;
    BleScript::Device FDevice;
    QList<BleServicePtr> FServices;
    BleCharacteristicPtr FNotifier;
    bool FOpen = false;
    int FUnconfirmed = 0;
};
