#pragma once
// The scripted MLDP peripheral that stands in for the radio in tests: devices,
// radio state and events come from a script file (see BleScript.h), which it polls
// for new events while a device is open or opening.
#include "bridge/BleManager.h"
#include "bridge/BleScript.h"

#include <memory>
#include <QObject>
#include <QString>
#include <QTimer>

class ScriptedBleDevice;

class ScriptedBleManager : public QObject, public BleManager {
public:
    explicit ScriptedBleManager(const QString& scriptPath);
    bool RadioOn() const override;
    bool StartDiscovery(int timeoutMs) override;

    // Called by its devices.
    void Opening(const std::shared_ptr<ScriptedBleDevice>& device);
    void Opened(const std::shared_ptr<ScriptedBleDevice>& device);
    void Closed(const ScriptedBleDevice* device);

private:
    void poll();

    QString FPath;
    QTimer FPoll;
    qsizetype FNextEvent = 0;
    std::weak_ptr<ScriptedBleDevice> FPending;
    std::weak_ptr<ScriptedBleDevice> FOpen;
    QTimer* FScan = nullptr;
};
