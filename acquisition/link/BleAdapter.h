#pragma once
// The Bluetooth LE USB adapter: a CP2103 USB serial chip with a Microchip RN4020
// module, driven with the module's ASCII commands over a command/response link. It
// scans for analysers, connects to one by MAC and switches the module into MLDP mode,
// in which the analyser's lines pass through. Nothing is shown here: operations that
// fail for a reason the user should hear of leave its text in LastError for the window.
#include "acquisition/link/Serial.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Cp210xGpio;
class TFormRs232Lib;

class TFormDongle : public QObject {
    Q_OBJECT
public:
    static constexpr int Baud = 115200;
    // How long the module may take to report "CMD" after a reboot.
    static constexpr int CommandModeLimitMs = 3000;

    explicit TFormDongle(QObject* owner = nullptr);

    bool OpenDongle();
    // True when the module reported command mode (also when nothing was to be done).
    bool RebootToCommandMode();
    int ScanDevices(QStringList& names, QStringList& macs);
    // The device list of a scan's reply (what the module sent, then "E,"): appends each
    // device's MAC and name and returns how many.
    static int ParseScanList(QString text, QStringList& names, QStringList& macs);
    bool ConnectDevice(const QString& mac);
    void ReadDataLine(QString& line);
    void CloseDongle();

    // The adapter's port went away (unplugged) while open.
    bool Lost() const;

    // The adapter's one link; none before the first OpenDongle, reused by every later one.
    TFormRs232Lib* Link() const { return FLink; }
    // The adapter's COM number as found at the last OpenDongle; 0 when not found.
    int Port() const { return FPort; }
    // The module is in MLDP mode with an analyser.
    bool MldpConnected() const { return FMldpConnected; }
    const QString& LastReply() const { return FLastReply; }
    // Why the last operation failed, for the user; empty when nothing is to be told.
    const QString& LastError() const { return FLastError; }

    // Where the adapter is looked for (the system's unless set), and its GPIO.
    void SetRoots(const QString& sysfsRoot, const QString& devRoot) {
        FSysfsRoot = sysfsRoot;
        FDevRoot = devRoot;
    }
    void SetGpio(Cp210xGpio* gpio) { FGpio = gpio; }

private:
    void Command(const QString& text);
    QString Reply();
    // Sends "R,1" and reads until the module reports command mode, an abort, or the limit.
    bool AwaitCommandMode();

    TFormRs232Lib* FLink = nullptr;
    int FPort = 0;
    bool FMldpConnected = false;
    QString FLastReply;
    QString FLastError;
    QString FSysfsRoot = DefaultSysfsRoot();
    QString FDevRoot = DefaultDevRoot();
    Cp210xGpio* FGpio = nullptr;
};
