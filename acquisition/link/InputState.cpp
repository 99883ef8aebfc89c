#include "acquisition/link/InputState.h"

#include "acquisition/core/Settings.h"

TInputState InputState;

TFormDongle*& FormDongle = InputState.FormDongle;
int& DeviceType = InputState.DeviceType;
int& TicksSinceData = InputState.TicksSinceData;
int& ComPort = InputState.ComPort;
int& Baud = InputState.Baud;
int& DataTimeoutTicks = InputState.DataTimeoutTicks;
std::array<int, NtColumnCount>& NtColumns = InputState.NtColumns;
int& HeaderSeen = InputState.HeaderSeen;

void ResetInputState() {
    TFormDongle* const dongle = InputState.FormDongle;
    InputState = {};
    InputState.FormDongle = dongle;
    MeasuredValues.Clear();
    PendingValues.Clear();
}
