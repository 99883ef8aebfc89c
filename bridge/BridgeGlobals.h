#pragma once
// The bridge's forms and its program-wide device list.
#include "bridge/BleDevice.h"

#include <QList>

class TFormMain;
class TFormbtle;

extern TFormMain* FormMain;
extern TFormbtle* FormBTLE;
// The devices of the last finished scan, in the order reported; empty before.
extern QList<BleDevicePtr> DeviceList;

// Back to the state before start-up (tests).
void ResetBridgeGlobals();
