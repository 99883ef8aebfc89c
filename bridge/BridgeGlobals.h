#pragma once
// The bridge's forms and its program-wide device list, in one struct whose members
// carry their start values; ResetBridgeGlobals() assigns a fresh one. The names below
// refer to its members.
#include "bridge/BleDevice.h"

#include <QList>

class TFormMain;
class TFormbtle;

struct TBridgeGlobals {
    TFormMain* FormMain = nullptr;
    TFormbtle* FormBTLE = nullptr;
    // The devices of the last finished scan, in the order reported; empty before.
    QList<BleDevicePtr> DeviceList;
};
extern TBridgeGlobals BridgeGlobals;

extern TFormMain*& FormMain;
extern TFormbtle*& FormBTLE;
extern QList<BleDevicePtr>& DeviceList;

// Back to the state before start-up (tests). The forms are not deleted here.
void ResetBridgeGlobals();
