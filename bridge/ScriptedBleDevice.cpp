/*
 * Plays one scripted peripheral for the bridge. The constructor builds the service list.
 * DiscoverServices either finishes on a later event-loop turn or hands the device to its manager
 * to wait for the script's Complete event, and the manager later passes on the script's Notify,
 * ReadError and Disconnect events. Writes are recorded in Written and confirmed on a later turn
 * through OnCharacteristicWrite unless HoldConfirmations is set. Opened and Closed tell the
 * manager which device now receives the script's events.
 */
#include "bridge/ScriptedBleDevice.h"

#include "bridge/MldpUuids.h"
#include "bridge/ScriptedBleManager.h"

#include <QTimer>

// Both kinds keep FNotifier as the characteristic that Notify and ReadError report through: the
// MLDP data characteristic for an MLDP device, the battery level for a plain one.
ScriptedBleDevice::ScriptedBleDevice(ScriptedBleManager* manager, const BleScript::Device& device)
    : FManager(manager), FDevice(device) {
    using C = BleCharacteristic;
    if (device.DeviceKind == BleScript::Kind::Plain) {
        FNotifier = std::make_shared<C>(QBluetoothUuid(QBluetoothUuid::CharacteristicType::BatteryLevel),
                                        C::Read | C::Notify);
        FServices.append(
            std::make_shared<BleService>(QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::BatteryService),
                                         QList<BleCharacteristicPtr>{FNotifier}));
    } else {
        FNotifier = std::make_shared<C>(MldpDataUuid(), C::Read | C::Write | C::WriteNoResponse | C::Notify);
        auto control = std::make_shared<C>(MldpControlUuid(), C::Read | C::Write | C::Notify | C::Indicate);
        // The MLDP device lists an empty Generic Access service before the MLDP one, so a consumer
        // has to find the MLDP service by UUID rather than take the first.
        FServices.append(std::make_shared<BleService>(
            QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::GenericAccess), QList<BleCharacteristicPtr>{}));
        FServices.append(
            std::make_shared<BleService>(MldpServiceUuid(), QList<BleCharacteristicPtr>{FNotifier, control}));
    }
}

bool ScriptedBleDevice::DiscoverServices() {
    switch (FDevice.DeviceKind) {
    // An unreachable device never finishes discovery, yet the start is still reported as
    // successful, so the caller simply never hears back.
    case BleScript::Kind::Unreachable:
        break;
    case BleScript::Kind::Gated:
        // A gated device waits for the script's Complete event; shared_from_this requires the
        // device to be owned by a shared_ptr, as StartDiscovery creates it.
        FManager->Opening(shared_from_this());
        break;
    case BleScript::Kind::Mldp:
    case BleScript::Kind::Plain:
        // Deferred so that OnServicesDiscovered never runs inside DiscoverServices itself; the
        // timer is bound to this object and is dropped if the device is gone.
        QTimer::singleShot(0, this, [this] { finishDiscovery(); });
        break;
    }
    return true;
}

void ScriptedBleDevice::Complete() {
    finishDiscovery();
}

void ScriptedBleDevice::finishDiscovery() {
    // Marked open before Opened, so writes are accepted and the manager's poll can deliver events
    // to this device.
    FOpen = true;
    FManager->Opened(shared_from_this());
    if (OnServicesDiscovered) OnServicesDiscovered(FServices);
}

void ScriptedBleDevice::SetCharacteristicNotification(const BleCharacteristicPtr& characteristic,
                                                      bool enable) {
    // Only enabling is recorded; a characteristic enabled twice appears twice.
    if (enable && characteristic) NotifyingOn.append(characteristic->UUID());
}

bool ScriptedBleDevice::WriteCharacteristic(const BleCharacteristicPtr& characteristic) {
    if (!FOpen || !characteristic) return false;
    Written.append(characteristic->Value());
    // Example: three writes before any confirmation has run give FUnconfirmed 3 and
    // MostUnconfirmed 3; each deferred confirmation lowers FUnconfirmed again and reports status
    // 0.
    MostUnconfirmed = std::max(MostUnconfirmed, ++FUnconfirmed);
    // Held writes stay counted in FUnconfirmed and are never confirmed.
    if (HoldConfirmations) return true;
    QTimer::singleShot(0, this, [this, characteristic] {
        --FUnconfirmed;
        if (OnCharacteristicWrite) OnCharacteristicWrite(characteristic, 0);
    });
    return true;
}

void ScriptedBleDevice::Notify(const QByteArray& data) {
    // The value is set before the callback, so the receiver reads the notified bytes from the
    // characteristic it is handed.
    FNotifier->SetValue(data);
    if (OnCharacteristicRead) OnCharacteristicRead(FNotifier, 0);
}

void ScriptedBleDevice::ReadError(int status) {
    if (OnCharacteristicRead) OnCharacteristicRead(FNotifier, status);
}

void ScriptedBleDevice::Disconnect() {
    FOpen = false;
    // The manager stops routing events to this device before the disconnect callback runs.
    FManager->Closed(this);
    if (OnDisconnect) OnDisconnect();
}
