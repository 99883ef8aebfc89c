#include "bridge/BridgeGlobals.h"

TFormMain* FormMain = nullptr;
TFormbtle* FormBTLE = nullptr;
QList<BleDevicePtr> DeviceList;

void ResetBridgeGlobals() {
    FormMain = nullptr;
    FormBTLE = nullptr;
    DeviceList.clear();
}
