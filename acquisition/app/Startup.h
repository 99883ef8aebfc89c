#pragma once
#include <QString>

#include <thread>

// The guard: returns when this is the only running copy of this executable's file name;
// otherwise shows the one "already running" message and ends the process with code 0.
void CheckSingleInstance();
void ReleaseSingleInstance();

// The message the guard shows for a locale text ("00000407" and so on).
QString AlreadyRunningText(const QString& localeText);

class TFormDongle;
class TFormEingang;
class TFormTCP;

// The input side of the program, created and wired in one place: the input window with
// its pump, which reads through the adapter and drives the bridge console's client,
// and the console, which connects to the address the input settings name.
struct TInputWindows {
    TFormEingang* Input = nullptr;
    TFormTCP* Console = nullptr;
};
TInputWindows CreateInputWindows(TFormDongle* dongle);

// Fills Qt's font database on a helper thread while the forms are built: reading the
// system's font configuration is the dearest step before the first text is measured,
// and the first measurement waits for the helper (the database locks itself). Needs
// the application object; the returned thread is joined when it is destroyed.
std::jthread FillFontDatabase();
