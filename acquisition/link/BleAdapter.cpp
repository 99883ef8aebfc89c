/*
 * Drives the Bluetooth adapter over one TFormRs232Lib link that OpenDongle finds and opens. A scan
 * sets the module up, reboots it into command mode, asks for the device list and parses it.
 * ConnectDevice then switches the module to MLDP, after which ReadDataLine takes the analyser's
 * lines. CloseDongle pulses the chip's GPIO and reboots the module before closing the port. Texts
 * for the user are chosen in German or English.
 */
#include "acquisition/link/BleAdapter.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/CommandLink.h"
#include "acquisition/link/Serial.h"
#include "common/Helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
const QString AdapterPid = QStringLiteral("8B06");
const QString Aok = QStringLiteral("AOK");
const QString CommandModeTail = QStringLiteral("CMD\r\n");
constexpr int RebootPollMs = 300;
constexpr int ConnectPauseMs = 500;
constexpr int ScanTicks = 5;

QString missingText() {
    return German ? QStringLiteral("Bluetooth-LE-USB-Adapter (USB 10C4:8B06) nicht gefunden. Bitte stecken "
                                   "Sie den Adapter ein. Ist er eingesteckt, fehlen die udev-Regeln aus "
                                   "der README (resources/udev).")
                  : QStringLiteral("Bluetooth LE USB adapter (USB 10C4:8B06) not found. Please plug the "
                                   "adapter in. If it is plugged in, install the udev rules described in "
                                   "the README (resources/udev).");
}

QString noCommandModeText() {
    return German ? QStringLiteral("Der Bluetooth-Adapter antwortet nicht (kein CMD nach dem Neustart). "
                                   "Bitte ziehen Sie den Adapter ab und stecken Sie ihn wieder ein. Hilft "
                                   "das nicht auf Dauer, installieren Sie die udev-Regeln aus der README, "
                                   "damit KOVIN den Adapter neu starten kann.")
                  : QStringLiteral("The Bluetooth adapter does not answer (no CMD after the restart). "
                                   "Please unplug the adapter and plug it in again. If that does not last, "
                                   "install the udev rules described in the README, so that KOVIN can "
                                   "restart the adapter.");
}
} // namespace

TFormDongle::TFormDongle(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("FormDongle"));
}

// Every command starts from StateReady, whatever state the previous exchange left on the link.
void TFormDongle::Command(const QString& text) {
    FLink->SetState(TFormRs232Lib::StateReady);
    FLink->SendCommand(text);
}

QString TFormDongle::Reply() {
    QString line;
    FLink->ReceiveLine(line);
    return line;
}

bool TFormDongle::OpenDongle() {
    FMldpConnected = false;
    FLastError.clear();
    // One link for the adapter, taken anew at every open.
    if (FLink)
        FLink->Reset();
    else
        FLink = new TFormRs232Lib(this);
    FLink->SetState(TFormRs232Lib::StateIdle);
    FLink->Silent = true;
    FLink->SetGpio(FGpio);
    FPort = FindUsbComPort(UsbVendorId, AdapterPid, UsbSerialNo, FSysfsRoot, FDevRoot);
    // Without a port found the link opens nothing (and no later command opens COM1).
    FLink->OpenLink(FPort, Baud, QString());
    if (FLink->GetState() != TFormRs232Lib::StateReady) {
        // An FPort of 0 means no matching USB port was found, which gets the plug-in text;
        // otherwise the link's own error is passed on.
        FLastError = FPort == 0 ? missingText() : FLink->LastError;
        return false;
    }
    FLink->SendCommand(QStringLiteral("V"));
    FLink->SetState(TFormRs232Lib::StateReady);
    return true;
}

bool TFormDongle::AwaitCommandMode() {
    Command(QStringLiteral("R,1"));
    QString text = FLink->ReadAvailable();
    QElapsedTimer clock;
    clock.start();
    // The module answers within a second; one that never does must not hold the
    // program (at start-up nobody can reach the abort).
    while (!text.endsWith(CommandModeTail) && !FLink->AbortRequested()) {
        // With a 300 ms pause per round, the 3000 ms limit allows about ten reads; the error state
        // set here then makes RebootToCommandMode and CloseDongle leave the module alone.
        if (clock.elapsed() >= CommandModeLimitMs) {
            FLink->SetState(TFormRs232Lib::StateError);
            FLastError = noCommandModeText();
            return false;
        }
        // Processing events lets the user request the abort that ends this loop with false.
        QCoreApplication::processEvents();
        QThread::msleep(RebootPollMs);
        text += FLink->ReadAvailable();
    }
    return !FLink->AbortRequested();
}

bool TFormDongle::RebootToCommandMode() {
    if (!FLink || FLink->GetState() == TFormRs232Lib::StateError) return true;
    return AwaitCommandMode();
}

int TFormDongle::ScanDevices(QStringList& names, QStringList& macs) {
    if (!FLink) return 0;
    Command(QStringLiteral("SF,2"));
    // Each set-up command must be answered exactly "AOK"; any other reply ends the scan with 0 and
    // nothing appended.
    if (Reply() != Aok) return 0;
    Command(QStringLiteral("SR,9A000000"));
    if (Reply() != Aok) return 0;
    if (!AwaitCommandMode()) return 0;
    Command(QStringLiteral("F"));
    // The results are read in one piece after this delay; "E," is added so the parser always meets
    // a short field that ends its loop.
    FLink->Delay(ScanTicks);
    const QString text = FLink->ReadAvailable() + QStringLiteral("E,");
    Command(QStringLiteral("X"));
    return ParseScanList(text, names, macs);
}

int TFormDongle::ParseScanList(QString text, QStringList& names, QStringList& macs) {
    int count = 0;
    // Text of three characters or fewer, such as the bare "E," of an empty read, holds no device.
    if (text.size() > 3) {
        // Each device: MAC, address type, name and two more fields; empty fields vanish.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
        GWType words;
        InitWord(words, text, MakeDelimiters({','}));
        // The first field is skipped. Example: then "AABBCCDDEEFF,0,Meter,a,b,E" gives one MAC and
        // the name "Meter", skips "0", "a" and "b", and stops at "E" with count 1.
        GetWord(words);
        QString field = GetWord(words);
        while (field.size() > 3) {
            macs.append(field);
            GetWord(words);
            names.append(GetWord(words));
            GetWord(words);
            GetWord(words);
            field = GetWord(words);
            ++count;
        }
    }
    return count;
}

bool TFormDongle::ConnectDevice(const QString& mac) {
    if (!FLink) return false;
    Command(QStringLiteral("E,0,") + mac);
    // If the connect command is answered "AOK", the reply to "I" after a half-second pause
    // decides; otherwise the first reply itself must be "MLDP". FLastReply keeps whichever one was
    // compared.
    FLastReply = Reply();
    if (FLastReply == Aok) {
        QThread::msleep(ConnectPauseMs);
        Command(QStringLiteral("I"));
        FLastReply = Reply();
    }
    if (FLastReply != QStringLiteral("MLDP")) return false;
    Command(QString());
    FMldpConnected = true;
    return true;
}

void TFormDongle::ReadDataLine(QString& line) {
    if (!FMldpConnected || !FLink) return;
    line.clear();
    FLink->SetState(TFormRs232Lib::StateCommandSent);
    FLink->RxBuffer.clear();
    QString received;
    // Bytes left in the receive buffer were dropped above. Example: a received "\n21.4" leaves
    // "21.4" in line.
    FLink->ReceiveLine(received);
    // The LF of a CR LF line end, and any other control byte, is no part of a line.
    for (const QChar c : received)
        if (c.unicode() >= 32) line.append(c);
}

bool TFormDongle::Lost() const {
    return FLink && FLink->Serial->Lost();
}

void TFormDongle::CloseDongle() {
    if (!FLink) return;
    // States below StateError mean no earlier failure; only then is the GPIO pulsed and the module
    // rebooted to command mode.
    if (FLink->GetState() < TFormRs232Lib::StateError) {
        FLink->PulseCp2103Gpio();
        RebootToCommandMode();
    }
    // Also after a time-out: a port left open could not be opened by the next OpenDongle.
    FLink->CloseLink();
}
