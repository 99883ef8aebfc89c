#pragma once
// Process-wide state of the analyser input, shared by the input window, the line
// parsers, the main window's lamp and the live value window. Every global of the
// analyser link lives here; ResetInputState() puts all of it back to its start value.
#include <array>

class TFormDongle;

// The Bluetooth LE USB adapter, created at program start right after the main window.
extern TFormDongle* FormDongle;

// The configured analyser type, 1 to 9 (the index of the input window's device
// combo plus 1); the parsers read it to choose their variant.
extern int DeviceType;

// Data age in 100 ms pump ticks since a parser last accepted a line.
extern int TicksSinceData;

extern int ComPort;          // COM number of the analyser's port; -1 none
extern int Baud;             // rate for OpenPort
extern int DataTimeoutTicks; // 1200 for device type 1, else 100

// Column codes of the 16 fields of a semicolon data line, from the last header line.
inline constexpr int NtColumnCount = 16;
inline constexpr int NtUnusedColumn = 255;
extern std::array<int, NtColumnCount> NtColumns;
// 1 once a header line has been parsed; the input window's clearing sets it back to 0.
extern int HeaderSeen;

// Every value above at its start value, and both measurement sets empty.
void ResetInputState();
