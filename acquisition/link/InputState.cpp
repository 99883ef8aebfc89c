#include "acquisition/link/InputState.h"

#include "acquisition/core/Settings.h"

TFormDongle* FormDongle = nullptr;
int DeviceType = 1;
int TicksSinceData = 0;
int ComPort = 1;
int Baud = 9600;
int DataTimeoutTicks = 1200;
std::array<int, NtColumnCount> NtColumns = [] {
    std::array<int, NtColumnCount> a{};
    a.fill(NtUnusedColumn);
    return a;
}();
int HeaderSeen = 0;

void ResetInputState() {
    DeviceType = 1;
    TicksSinceData = 0;
    ComPort = 1;
    Baud = 9600;
    DataTimeoutTicks = 1200;
    NtColumns.fill(NtUnusedColumn);
    HeaderSeen = 0;
    MeasuredValues.Clear();
    PendingValues.Clear();
}
