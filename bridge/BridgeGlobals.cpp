/*
 * Defines the single globals struct; the named references alias its members, so they stay valid
 * across a reset.
 */
#include "bridge/BridgeGlobals.h"

TBridgeGlobals BridgeGlobals;

TFormMain*& FormMain = BridgeGlobals.FormMain;
TFormbtle*& FormBTLE = BridgeGlobals.FormBTLE;
QList<BleDevicePtr>& DeviceList = BridgeGlobals.DeviceList;

void ResetBridgeGlobals() {
    BridgeGlobals = {};
}
