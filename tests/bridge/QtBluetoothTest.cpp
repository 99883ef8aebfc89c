// The real radio path through QtBluetooth and BlueZ; it needs a Bluetooth adapter.
#include <gtest/gtest.h>

#include "bridge/QtBleManager.h"
#include "tests/support/TestUtil.h"

#include <QBluetoothLocalDevice>

TEST(QtBluetooth, ScanOnTheRealRadioEnds) {
    if (QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "not run: this machine has no Bluetooth adapter";
    QtBleManager manager;
    if (!manager.RadioOn()) GTEST_SKIP() << "not run: the Bluetooth adapter is switched off";
    bool ended = false;
    manager.OnDiscoveryLEEnd = [&](const QList<BleDevicePtr>&) { ended = true; };
    ASSERT_TRUE(manager.StartDiscovery(2000));
    EXPECT_TRUE(testutil::WaitFor([&] { return ended; }, 20000));
    // A scan time of 0 ends at once instead of scanning for ever.
    ended = false;
    ASSERT_TRUE(manager.StartDiscovery(0));
    EXPECT_TRUE(testutil::WaitFor([&] { return ended; }, 2000));
}
