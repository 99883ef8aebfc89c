#pragma once
// Process-wide state of the analyser input, shared by the input window, the line
// parsers, the main window's lamp and the live value window.

// The configured analyser type, 1 to 9 (the index of the input window's device
// combo plus 1); the parsers read it to choose their variant.
extern int DeviceType;

// Data age in 100 ms pump ticks since a parser last accepted a line.
extern int TicksSinceData;
