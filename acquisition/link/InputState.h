#pragma once
// Process-wide state of the analyser input, shared by the input window, the line
// parsers, the main window's lamp and the live value window. Every global of the
// analyser link lives in one struct whose members carry their start values;
// ResetInputState() puts all of it back by assigning a fresh one. The names below
// refer to its members, so the code reads as it always did.
#include "acquisition/link/DeviceType.h"
#include "acquisition/link/Serial.h"

#include <array>

class TFormDongle;
class TInputLink;

inline constexpr int NtColumnCount = 16;
inline constexpr int NtUnusedColumn = 255;
// The rate of the analyser's port before anything else is chosen or stored.
inline constexpr int DefaultBaud = DefaultSerialBaud;

struct TInputState {
    // The Bluetooth LE USB adapter, created at program start right after the main window.
    TFormDongle* FormDongle = nullptr;
    // The analyser input the windows show and set up; made with the input window.
    TInputLink* InputLink = nullptr;
    // The configured analyser type; the parsers read it to choose their variant.
    TDeviceType DeviceType = TDeviceType::Hvl3300;
    // Data age in 100 ms pump ticks since a parser last accepted a line.
    int TicksSinceData = 0;
    int ComPort = 1;             // COM number of the analyser's port; -1 none
    int Baud = DefaultBaud;      // rate for OpenPort
    int DataTimeoutTicks = 1200; // 1200 for the HVL 3300,3800, else 100
    // Column codes of the 16 fields of a semicolon data line, from the last header line.
    std::array<int, NtColumnCount> NtColumns = UnusedColumns();
    // 1 once a header line has been parsed; the input window's clearing sets it back to 0.
    int HeaderSeen = 0;

    static constexpr std::array<int, NtColumnCount> UnusedColumns() {
        std::array<int, NtColumnCount> a{};
        for (int& c : a)
            c = NtUnusedColumn;
        return a;
    }
};

extern TInputState InputState;

extern TFormDongle*& FormDongle;
extern TInputLink*& InputLink;
extern TDeviceType& DeviceType;
extern int& TicksSinceData;
extern int& ComPort;
extern int& Baud;
extern int& DataTimeoutTicks;
extern std::array<int, NtColumnCount>& NtColumns;
extern int& HeaderSeen;

// Every value above at its start value, and both measurement sets empty. The adapter
// and the input are kept: they are owned by the program, not by this state.
void ResetInputState();
