/*
 * Holds the single process-wide manager. It is created on the first Current() call and kept until
 * ResetCurrent(), and the environment at that first call decides which implementation it is.
 */
#include "bridge/BleManager.h"

#include "bridge/QtBleManager.h"
#include "bridge/ScriptedBleManager.h"

#include <memory>

namespace {
std::unique_ptr<BleManager>& instance() {
    static std::unique_ptr<BleManager> manager;
    return manager;
}
} // namespace

BleManager* BleManager::Current() {
    auto& m = instance();
    if (!m) {
        // An unset or empty variable chooses the real radio.
        const QString script = qEnvironmentVariable("PONTOON_BLE_SCRIPT");
        if (script.isEmpty())
            m = std::make_unique<QtBleManager>();
        else
            m = std::make_unique<ScriptedBleManager>(script);
    }
    return m.get();
}

void BleManager::ResetCurrent() {
    instance().reset();
}
