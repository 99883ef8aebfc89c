#pragma once
// The analyser line parsers: each takes one received line (without its CR), reads the
// channel values out of it, converts the toxic gases to the unit the settings ask for
// and writes them into the published measurement set. GUI thread only.
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputState.h"

#include <array>
#include <cstdint>
#include <QString>

// Code of each channel in a code line (index 1 to 14; 0 = the channel has no code).
inline constexpr std::array<int, ChannelCount + 1> ChannelCodes = {0,  51, 52, 53, 57, 61, 513, 65,
                                                                   40, 41, 92, 0,  80, 90, 0};
// The same for the Quadra, which knows fewer channels.
inline constexpr std::array<uint8_t, ChannelCount + 1> QuadraCodes = {0,  51, 52, 53, 57, 61, 0, 65,
                                                                      40, 41, 0,  0,  80, 90, 0};

// Column code of a semicolon header (0 to 33) to the channel it feeds; 0 and values
// of 1000 or more are quantities the measurement set does not hold.
inline constexpr int NtCodeCount = 34;
// clang-format off
inline constexpr std::array<int, NtCodeCount> NtChannelMap = {
    8,    9,    12,   1,    3,    4,    7,    5,    0,    0,     // codes 0 to 9
    2,    13,   11,   10,   6,    0,    1003, 1004, 1007, 1005,  // codes 10 to 19
    0,    1006, 2003, 2004, 2007, 2005, 0,    2006, 3003, 3004,  // codes 20 to 29
    3007, 3005, 0,    3006};                                     // codes 30 to 33
// clang-format on

// The unit conversion of the converting parsers: ppm to mg/m³ when ShowMg is on,
// then to the reference O2 when O2Reference is on. Reads the current O2 from
// MeasuredValues and clears Present[Channel] there when it cannot be referenced.
double ConvertValue(int Channel, double Value);

// HVL 3300,3800: keyword lines, staged in PendingValues and published after each
// SO2, NO2, NOX or NO line.
void ParseKeywordLine(const QString& Line);
// The Mira, HVL80, KQ310, VX5x00 and VX2400, and every Bluetooth LE line: a three-digit code, a status
// character and a value.
void ParseCodeLine(const QString& Line);
// HVL Quadra.
void ParseQuadraLine(const QString& Line);
// HVL 6300: fixed columns of 7 characters.
void ParseColumnLine(const QString& Line);
// HVL MiraNT: ";"-separated header lines ("*" first) and data lines.
void ParseSemicolonLine(const QString& Line);
// The field from Pos (1-based) up to the next ";"; Pos moves past that ";".
void NextField(const QString& Line, int& Pos, QString& Field);

// Hands a line from the serial port to the parser of DeviceType; a line for any other
// device type is dropped.
void ParseDeviceLine(const QString& Line);
