#pragma once
#include <QString>

#include <memory>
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
class TInputLink;

// The input side of the program, made and wired in one place: the analyser input
// (pump, port, adapter and bridge client), the input window that shows and sets it up,
// and the bridge console on its client. The windows go before the input they show.
struct TInputWindows {
    TInputWindows();
    TInputWindows(TInputWindows&&) noexcept;
    TInputWindows& operator=(TInputWindows&&) noexcept;
    ~TInputWindows();
    std::unique_ptr<TInputLink> Link;
    std::unique_ptr<TFormEingang> Input;
    std::unique_ptr<TFormTCP> Console;
};
// `dongle`: the Bluetooth LE USB adapter, none where the program has none. Sets the
// globals FormEingang, FormTCP and InputLink, and starts the input: the stored port is
// opened, a saved adapter analyser reconnected, or bridge mode armed.
TInputWindows CreateInputWindows(TFormDongle* dongle);

// Fills Qt's font database on a helper thread while the forms are built: reading the
// system's font configuration is the dearest step before the first text is measured,
// and the first measurement waits for the helper (the database locks itself). Needs
// the application object; the returned thread is joined when it is destroyed.
std::jthread FillFontDatabase();
