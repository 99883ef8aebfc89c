/*
 * Drives a Bluetooth LE USB adapter through one command link. OpenDongle finds and opens its port,
 * and AwaitCommandMode waits for the adapter's command-mode text. ScanDevices lists analysers,
 * ConnectDevice joins one, and ReadDataLine then reads its lines. CloseDongle ends it. The link is
 * created once as a child of this object and Reset at each open, so waits left from an earlier use
 * end. Failures leave their text in LastError, and MldpConnected gates data reads.
 */
#include "acquisition/link/FormDongle.h"

#include "acquisition/core/Settings.h"
#include "acquisition/link/FormRs232Lib.h"
#include "acquisition/link/Serial.h"
#include "common/Helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
const QString AdapterVid = QStringLiteral("10C4");
const QString AdapterPid = QStringLiteral("8B06");
const QString AdapterSerial = QStringLiteral("0001");
const QString Aok = QStringLiteral("AOK");
const QString CommandModeTail = QStringLiteral("CMD\r\n");
constexpr int RebootPollMs = 300;
constexpr int ConnectPauseMs = 500;
// Five ticks of the link's 100 ms timer, about half a second for the scan.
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

// SendCommand refuses once a reply has left StateReplyComplete or StateError, so every command
// starts from StateReady.
void TFormDongle::Command(const QString& text) {
    Link->SetState(TFormRs232Lib::StateReady);
    Link->SendCommand(text);
}

// Empty when no command is pending; after a time-out, whatever had arrived.
QString TFormDongle::Reply() {
    QString line;
    Link->ReceiveLine(line);
    return line;
}

bool TFormDongle::OpenDongle() {
    MldpConnected = false;
    LastError.clear();
    // One link for the adapter, taken anew at every open.
    if (Link)
        Link->Reset();
    else
        Link = new TFormRs232Lib(this);
    Link->SetState(TFormRs232Lib::StateIdle);
    Link->Silent = true;
    Link->SetGpio(FGpio);
    Port = FindUsbComPort(AdapterVid, AdapterPid, AdapterSerial, SysfsRoot, DevRoot);
    // Without a port found the link opens nothing (and no later command opens COM1).
    Link->OpenLink(Port, Baud, QString());
    if (Link->GetState() != TFormRs232Lib::StateReady) {
        // Port 0 means no adapter was found; otherwise the link's own open failure text is kept.
        LastError = Port == 0 ? missingText() : Link->LastError;
        return false;
    }
    // The reply is not read: StateReady lets the next Command send at once, and its input flush
    // drops this reply.
    Link->SendCommand(QStringLiteral("V"));
    Link->SetState(TFormRs232Lib::StateReady);
    return true;
}

// Reads accumulate, so a tail split across polls still matches, e.g. "...CM" then "D\r\n".
// processEvents lets an abort arrive between the 300 ms sleeps; an abort returns false and leaves
// LastError empty.
bool TFormDongle::AwaitCommandMode() {
    Command(QStringLiteral("R,1"));
    QString text = Link->ReadAvailable();
    QElapsedTimer clock;
    clock.start();
    // The module answers within a second; one that never does must not hold the
    // program (at start-up nobody can reach the abort).
    while (!text.endsWith(CommandModeTail) && !Link->AbortRequested()) {
        if (clock.elapsed() >= CommandModeLimitMs) {
            Link->SetState(TFormRs232Lib::StateError);
            LastError = noCommandModeText();
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(RebootPollMs);
        text += Link->ReadAvailable();
    }
    return !Link->AbortRequested();
}

// Returns true without waiting when there is no link or the link is in StateError.
bool TFormDongle::RebootToCommandMode() {
    if (!Link || Link->GetState() == TFormRs232Lib::StateError) return true;
    return AwaitCommandMode();
}

int TFormDongle::ScanDevices(QStringList& names, QStringList& macs) {
    if (!Link) return 0;
    Command(QStringLiteral("SF,2"));
    // Each setup command must answer exactly AOK, else no devices are reported.
    if (Reply() != Aok) return 0;
    Command(QStringLiteral("SR,9A000000"));
    if (Reply() != Aok) return 0;
    if (!AwaitCommandMode()) return 0;
    Command(QStringLiteral("F"));
    Link->Delay(ScanTicks);
    // The appended "E," gives the parser a short last field that ends its loop, also when nothing
    // arrived.
    const QString text = Link->ReadAvailable() + QStringLiteral("E,");
    Command(QStringLiteral("X"));
    return ParseScanList(text, names, macs);
}

// Example: "F\r\nAABBCCDDEEFF,0,VX,aa,bb\r\nE," becomes "F,AABBCCDDEEFF,0,VX,aa,bb,E,". "F" is
// skipped, "AABBCCDDEEFF" is taken as the MAC and "VX" as the name, and "E" (3 characters or
// fewer) ends the list: count 1.
int TFormDongle::ParseScanList(QString text, QStringList& names, QStringList& macs) {
    int count = 0;
    if (text.size() > 3) {
        // Each device: MAC, address type, name and two more fields; empty fields vanish.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
        GWType words;
        InitWord(words, text, MakeDelimiters({','}));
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
    if (!Link) return false;
    Command(QStringLiteral("E,0,") + mac);
    LastReply = Reply();
    // MLDP may come at once or, after AOK and a 500 ms blocking pause, as the reply to I. Any
    // other reply fails and stays in LastReply.
    if (LastReply == Aok) {
        QThread::msleep(ConnectPauseMs);
        Command(QStringLiteral("I"));
        LastReply = Reply();
    }
    if (LastReply != QStringLiteral("MLDP")) return false;
    Command(QString());
    MldpConnected = true;
    return true;
}

void TFormDongle::ReadDataLine(QString& line) {
    // Without a connection, line keeps its old value.
    if (!MldpConnected || !Link) return;
    line.clear();
    // Forcing StateCommandSent makes ReceiveLine wait for a line without sending anything.
    Link->SetState(TFormRs232Lib::StateCommandSent);
    Link->RxBuffer.clear();
    QString received;
    Link->ReceiveLine(received);
    // The LF of a CR LF line end, and any other control byte, is no part of a line.
    for (const QChar c : received)
        if (c.unicode() >= 32) line.append(c);
}

bool TFormDongle::Lost() const {
    return Link && Link->Serial->Lost();
}

void TFormDongle::CloseDongle() {
    if (!Link) return;
    // Only states below StateError (idle, ready, command sent, reply complete) pulse and wait.
    // After an error or a failed open, the port is just closed.
    if (Link->GetState() < TFormRs232Lib::StateError) {
        Link->PulseCp2103Gpio();
        RebootToCommandMode();
    }
    // Also after a time-out: a port left open could not be opened by the next OpenDongle.
    Link->CloseLink();
}
