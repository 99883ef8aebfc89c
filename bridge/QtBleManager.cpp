/*
 * Scans with a QBluetoothDeviceDiscoveryAgent made afresh for each scan. Whichever of finished,
 * canceled or error comes first ends the scan through finish, which reports the LE devices found
 * as new QtBleDevice objects.
 */
#include "bridge/QtBleManager.h"

#include "bridge/QtBleDevice.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QTimer>

QtBleManager::QtBleManager() = default;

QtBleManager::~QtBleManager() {
    delete FAgent;
}

bool QtBleManager::RadioOn() const {
    // With no adapter at all, the radio counts as off without querying a default one.
    if (QBluetoothLocalDevice::allDevices().isEmpty()) return false;
    QBluetoothLocalDevice local;
    return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

bool QtBleManager::StartDiscovery(int timeoutMs) {
    if (timeoutMs <= 0) {
        // Qt takes a timeout of 0 as "scan until stopped".
        QTimer::singleShot(0, this, [this] {
            if (OnDiscoveryLEEnd) OnDiscoveryLEEnd({});
        });
        return true;
    }
    // An agent still running from an earlier scan is deleted along with its connections, so it
    // reports nothing.
    delete FAgent;
    FAgent = new QBluetoothDeviceDiscoveryAgent(this);
    FAgent->setLowEnergyDiscoveryTimeout(timeoutMs);
    connect(FAgent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { finish(); });
    connect(FAgent, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] { finish(); });
    connect(FAgent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this] { finish(); });
    FAgent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    return FAgent->error() == QBluetoothDeviceDiscoveryAgent::NoError;
}

void QtBleManager::finish() {
    if (!FAgent) return;
    QList<BleDevicePtr> devices;
    for (const QBluetoothDeviceInfo& info : FAgent->discoveredDevices())
        if (info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
            devices.append(std::make_shared<QtBleDevice>(info));
    // The agent reports the end once; a late error after it must not report it again.
    FAgent->disconnect(this);
    // deleteLater is used because finish runs inside one of the agent's own signals.
    FAgent->deleteLater();
    FAgent = nullptr;
    if (OnDiscoveryLEEnd) OnDiscoveryLEEnd(devices);
}
