/*
 * Wraps Qt's Bluetooth LE controller as a BleDevice. DiscoverServices drops any earlier controller
 * and services and connects; on discoveryFinished, one service object per UUID discovers its
 * details. When the last service is done, serviceReady builds the BleService list and a table
 * whose index is each characteristic's handle. Notifications, reads and write confirmations are
 * then mapped back through that table to the same BleCharacteristic objects the caller holds.
 */
#include "bridge/QtBleDevice.h"

#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>

QtBleDevice::QtBleDevice(const QBluetoothDeviceInfo& info) : FInfo(info) {}

QtBleDevice::~QtBleDevice() {
    for (QLowEnergyService* s : FServices)
        delete s;
    delete FController;
}

QString QtBleDevice::DeviceName() const {
    return FInfo.name();
}

bool QtBleDevice::DiscoverServices() {
    for (QLowEnergyService* s : FServices)
        delete s;
    FServices.clear();
    FEntries.clear();
    delete FController;
    // A null controller could not be made for this device, and then no discovery events follow.
    FController = QLowEnergyController::createCentral(FInfo, this);
    if (!FController) return false;
    // Service discovery starts only once the link is up.
    connect(FController, &QLowEnergyController::connected, this, [this] { FController->discoverServices(); });
    connect(FController, &QLowEnergyController::discoveryFinished, this, [this] { discoverDetails(); });
    connect(FController, &QLowEnergyController::disconnected, this, [this] {
        if (OnDisconnect) OnDisconnect();
    });
    FController->connectToDevice();
    return true;
}

void QtBleDevice::discoverDetails() {
    const QList<QBluetoothUuid> uuids = FController->services();
    // FPending counts services whose details are still outstanding; each one that reaches
    // RemoteServiceDiscovered lowers it, and the one that brings it to zero calls serviceReady.
    FPending = int(uuids.size());
    // A device with no services reports an empty list at once.
    if (FPending == 0) {
        serviceReady();
        return;
    }
    for (const QBluetoothUuid& uuid : uuids) {
        QLowEnergyService* s = FController->createServiceObject(uuid, this);
        if (!s) {
            // A UUID for which Qt gives no service object is left out and no longer waited for.
            --FPending;
            continue;
        }
        FServices.push_back(s);
        connect(s, &QLowEnergyService::stateChanged, this, [this](QLowEnergyService::ServiceState state) {
            if (state == QLowEnergyService::RemoteServiceDiscovered && --FPending == 0) serviceReady();
        });
        connect(s, &QLowEnergyService::characteristicChanged, this,
                [this, s](const QLowEnergyCharacteristic& c, const QByteArray& v) { received(s, c, v); });
        connect(s, &QLowEnergyService::characteristicRead, this,
                [this, s](const QLowEnergyCharacteristic& c, const QByteArray& v) { received(s, c, v); });
        connect(s, &QLowEnergyService::characteristicWritten, this,
                [this, s](const QLowEnergyCharacteristic& c, const QByteArray&) {
                    if (OnCharacteristicWrite) OnCharacteristicWrite(find(s, c), 0);
                });
        connect(s, &QLowEnergyService::errorOccurred, this, [this](QLowEnergyService::ServiceError e) {
            // A write error is reported against the last characteristic written; a read error goes
            // to the first table entry.
            if (e == QLowEnergyService::CharacteristicWriteError && OnCharacteristicWrite && FLastWritten)
                OnCharacteristicWrite(FLastWritten, int(e));
            else if (e == QLowEnergyService::CharacteristicReadError && OnCharacteristicRead &&
                     !FEntries.empty())
                OnCharacteristicRead(FEntries.front().Characteristic, int(e));
        });
        s->discoverDetails();
    }
    // Covers the case where no service object could be created, so no stateChanged will come.
    if (FPending == 0) serviceReady();
}

void QtBleDevice::serviceReady() {
    QList<BleServicePtr> list;
    for (QLowEnergyService* s : FServices) {
        QList<BleCharacteristicPtr> characteristics;
        for (const QLowEnergyCharacteristic& c : s->characteristics()) {
            auto ch =
                std::make_shared<BleCharacteristic>(c.uuid(), int(c.properties()), int(FEntries.size()));
            ch->SetValue(c.value());
            FEntries.push_back({s, c, ch});
            characteristics.append(ch);
        }
        list.append(std::make_shared<BleService>(s->serviceUuid(), characteristics));
    }
    if (OnServicesDiscovered) OnServicesDiscovered(list);
}

BleCharacteristicPtr QtBleDevice::find(QLowEnergyService* service, const QLowEnergyCharacteristic& c) const {
    for (const Entry& e : FEntries)
        if (e.Service == service && e.Native == c) return e.Characteristic;
    // A characteristic that is not in the table gets a fresh object that is not kept.
    return std::make_shared<BleCharacteristic>(c.uuid(), int(c.properties()));
}

void QtBleDevice::received(QLowEnergyService* service, const QLowEnergyCharacteristic& c,
                           const QByteArray& value) {
    BleCharacteristicPtr ch = find(service, c);
    // The shared object's value is replaced, so whoever holds it sees the new bytes.
    ch->SetValue(value);
    if (OnCharacteristicRead) OnCharacteristicRead(ch, 0);
}

void QtBleDevice::SetCharacteristicNotification(const BleCharacteristicPtr& characteristic, bool enable) {
    // A null pointer or a handle outside the table is ignored, and so is a characteristic without
    // a configuration descriptor.
    if (!characteristic || characteristic->Handle() < 0 ||
        size_t(characteristic->Handle()) >= FEntries.size())
        return;
    const Entry& e = FEntries[size_t(characteristic->Handle())];
    const QLowEnergyDescriptor cccd =
        e.Native.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    if (!cccd.isValid()) return;
    // The two bytes are little-endian; enabling asks for notifications when the characteristic
    // offers them and for indications otherwise.
    QByteArray value = QByteArray::fromHex("0000");
    if (enable)
        value = characteristic->CanNotify() ? QByteArray::fromHex("0100") : QByteArray::fromHex("0200");
    e.Service->writeDescriptor(cccd, value);
}

bool QtBleDevice::WriteCharacteristic(const BleCharacteristicPtr& characteristic) {
    if (!characteristic || characteristic->Handle() < 0 ||
        size_t(characteristic->Handle()) >= FEntries.size())
        return false;
    const Entry& e = FEntries[size_t(characteristic->Handle())];
    // Kept so that a later write error can be reported against this characteristic.
    FLastWritten = characteristic;
    e.Service->writeCharacteristic(e.Native, characteristic->Value(), QLowEnergyService::WriteWithResponse);
    return true;
}
