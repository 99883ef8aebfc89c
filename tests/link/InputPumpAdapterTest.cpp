// The adapter path of the input pump: a silent tick may wait a second for its line,
// so the data age follows the time that passed.
#include "acquisition/core/Settings.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/InputPump.h"
#include "acquisition/link/InputState.h"

#include <gtest/gtest.h>

namespace {

TEST(AdapterPath, StaleValuesGoAfterTenSecondsThoughEachTickWaitsASecond) {
    ResetInputState();
    TFormDongle dongle; // never connected: its read returns at once, the clock says how long it took
    TInputPump pump;
    pump.StartAdapter();
    pump.SetDongle(&dongle);
    qint64 clock = 0;
    pump.Clock = [&] { return clock; };
    DeviceType = TDeviceType::VX2400;
    MeasuredValues.Values[1] = 20.9;
    MeasuredValues.Present[1] = true;

    int ticks = 0;
    while (MeasuredValues.Present[1] && ticks < 200) {
        pump.Tick();
        clock += 1100; // a second waited for a line, then the timer's 100 ms
        ++ticks;
    }
    EXPECT_FALSE(MeasuredValues.Present[1]);
    // Ten seconds of silence, whatever the ticks: not at the first ticks, not after a hundred.
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 11);
    EXPECT_EQ(TicksSinceData, DataTimeoutTicks);

    // A fresh tick after a pause in another mode counts as one.
    pump.StopAdapter(false);
    pump.Tick();
    TicksSinceData = 0;
    clock += 60000;
    pump.StartAdapter();
    pump.Tick();
    EXPECT_EQ(TicksSinceData, 1);
}

} // namespace
