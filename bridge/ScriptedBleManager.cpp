/*
 * Drives scripted devices from a script file that is read again on every query, so a test can
 * change radio state, devices and events while the bridge runs. StartDiscovery reports its device
 * list through a single-shot timer once the requested time has passed. Opening and Opened are
 * called by the devices; they record the device waiting for Complete or the open device and start
 * a 10 ms poll. poll replays the script's events in order from FNextEvent, which keeps its
 * position across reloads, and stops at the first event that has no device to go to yet.
 */
#include "bridge/ScriptedBleManager.h"

#include "bridge/ScriptedBleDevice.h"

ScriptedBleManager::ScriptedBleManager(const QString& scriptPath) : FPath(scriptPath) {
    FPoll.setInterval(10);
    connect(&FPoll, &QTimer::timeout, this, [this] { poll(); });
}

bool ScriptedBleManager::RadioOn() const {
    // Reading the file on every call makes the answer follow edits to the script.
    return !BleScript::Load(FPath).RadioOff;
}

bool ScriptedBleManager::StartDiscovery(int timeoutMs) {
    const BleScript script = BleScript::Load(FPath);
    if (script.DiscoveryFails) return false;
    QList<BleDevicePtr> devices;
    // A scan that ends at once has seen nothing, as on a real radio.
    if (timeoutMs > 0)
        for (const BleScript::Device& d : script.Devices)
            devices.append(std::make_shared<ScriptedBleDevice>(this, d));
    // A scan started while another runs replaces it; deleting the old timer drops its pending
    // report.
    delete FScan;
    FScan = new QTimer(this);
    FScan->setSingleShot(true);
    connect(FScan, &QTimer::timeout, this, [this, devices] {
        // deleteLater is used because this runs inside the timer's own timeout signal.
        FScan->deleteLater();
        FScan = nullptr;
        if (OnDiscoveryLEEnd) OnDiscoveryLEEnd(devices);
    });
    // A negative timeout is treated as 0: the report comes on a later event-loop turn with an
    // empty list.
    FScan->start(std::max(timeoutMs, 0));
    return true;
}

void ScriptedBleManager::Opening(const std::shared_ptr<ScriptedBleDevice>& device) {
    FPending = device;
    FPoll.start();
}

void ScriptedBleManager::Opened(const std::shared_ptr<ScriptedBleDevice>& device) {
    // A device that opens is cleared from the pending slot only if it is the one waiting; another
    // pending device is kept.
    if (FPending.lock() == device) FPending.reset();
    FOpen = device;
    FPoll.start();
}

void ScriptedBleManager::Closed(const ScriptedBleDevice* device) {
    // Only the open device clears the slot, compared by address; closing any other device changes
    // nothing.
    if (FOpen.lock().get() == device) FOpen.reset();
}

void ScriptedBleManager::poll() {
    const BleScript script = BleScript::Load(FPath);
    while (FNextEvent < script.Events.size()) {
        const BleScript::Event& e = script.Events[FNextEvent];
        if (e.Type == BleScript::EventType::Complete) {
            auto pending = FPending.lock();
            // A Complete with no gated device waiting stops the replay here and is tried again on
            // a later tick, so events are never skipped.
            if (!pending) return;
            // The index moves before the event is delivered, so each event is delivered at most
            // once.
            ++FNextEvent;
            pending->Complete();
            continue;
        }
        auto open = FOpen.lock();
        // Every other event waits in the same way until a device is open.
        if (!open) return;
        ++FNextEvent;
        switch (e.Type) {
        case BleScript::EventType::Notify:
            open->Notify(e.Data);
            break;
        case BleScript::EventType::ReadError:
            open->ReadError(e.Status);
            break;
        case BleScript::EventType::Disconnect:
            open->Disconnect();
            break;
        case BleScript::EventType::Complete:
            break;
        }
    }
}
