/*
 * Holds the single global input state, with references that let other code use its fields as plain
 * globals.
 */
#include "acquisition/link/InputState.h"

#include "acquisition/core/Settings.h"

TInputState InputState;

// Assigning to InputState keeps its address, so these references stay bound across
// ResetInputState.
TFormDongle*& FormDongle = InputState.FormDongle;
TInputLink*& InputLink = InputState.InputLink;
TDeviceType& DeviceType = InputState.DeviceType;
int& TicksSinceData = InputState.TicksSinceData;
int& ComPort = InputState.ComPort;
int& Baud = InputState.Baud;
int& DataTimeoutTicks = InputState.DataTimeoutTicks;
std::array<int, NtColumnCount>& NtColumns = InputState.NtColumns;
int& HeaderSeen = InputState.HeaderSeen;

void ResetInputState() {
    // Assigning {} would null these two pointers, so they are saved and put back.
    TFormDongle* const dongle = InputState.FormDongle;
    TInputLink* const link = InputState.InputLink;
    InputState = {};
    InputState.FormDongle = dongle;
    InputState.InputLink = link;
    MeasuredValues.Clear();
    PendingValues.Clear();
}
