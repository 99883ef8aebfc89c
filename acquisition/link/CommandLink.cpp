/*
 * Runs one command/response exchange at a time over a serial port, with a 100 ms timer as its only
 * clock. SendCommand flushes stale input, reopens the port if it is closed and moves the state to
 * StateCommandSent. WaitForLine then gathers bytes up to CR within ReplyWaitTicks timer ticks. The
 * waits run nested event loops that quit on a tick, an abort, a Reset or, for replies, arriving
 * data. Every wait checks FAbortRequested and FGeneration: RequestAbort sets the one, Reset bumps
 * the other, and either ends a wait still running.
 */
#include "acquisition/link/CommandLink.h"

#include "platform/Codec.h"
#include "platform/LibUsbCp210xGpio.h"

#include <QEventLoop>
#include <QSerialPort>

namespace {
constexpr uint8_t Cp2103PartNumber = 3;
constexpr uint16_t Gpio1 = 0x0002;
} // namespace

// The timer runs from construction on, so every nested wait wakes at least every 100 ms and each
// tick lowers the counters by one.
TFormRs232Lib::TFormRs232Lib(QObject* owner) : QObject(owner), Serial(std::make_unique<TSerial>()) {
    setObjectName(QStringLiteral("FormRs232Lib"));
    Rs232Timer.setInterval(100);
    connect(&Rs232Timer, &QTimer::timeout, this, &TFormRs232Lib::Rs232TimerTimer);
    Rs232Timer.start();
}

TFormRs232Lib::~TFormRs232Lib() = default;

void TFormRs232Lib::Rs232TimerTimer() {
    if (ReplyTicks > 0) --ReplyTicks;
    if (DelayTicks > 0) --DelayTicks;
}

void TFormRs232Lib::RequestAbort() {
    FAbortRequested = true;
    emit abortRequested();
}

void TFormRs232Lib::WaitForEvent(bool wakeOnData) {
    QEventLoop loop;
    connect(&Rs232Timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TFormRs232Lib::abortRequested, &loop, &QEventLoop::quit);
    connect(this, &TFormRs232Lib::interrupted, &loop, &QEventLoop::quit);
    if (wakeOnData && Serial->Handle())
        connect(Serial->Handle(), &QIODevice::readyRead, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFormRs232Lib::failOpen(const QString& text) {
    LastError = text;
    if (!Silent && ShowErrorBox) ShowErrorBox(text);
    FState = StateOpenFailed;
}

// Sets StateReady before trying, so only a failure leaves another state (StateOpenFailed). A port
// already active returns true without taking the new port or baud.
bool TFormRs232Lib::OpenLink(int Port, int Baud, const QString& Name) {
    InterfaceName = Name;
    LastError.clear();
    FState = StateReady;
    if (Serial->Active()) return true;
    const QString com = QStringLiteral("  Com:") + QString::number(Port);
    Serial->SetPort(Port);
    Serial->SetBaud(Baud);
    // No port found fails here rather than let the next command open whatever COM1 is.
    switch (OpenSerialPort(*Serial, Port, Baud)) {
    case TPortOpen::Opened:
        return true;
    case TPortOpen::SetupFailed:
        failOpen(QStringLiteral("Open Error! Interface:") + Name + com);
        return false;
    case TPortOpen::NoPort:
    case TPortOpen::OpenFailed:
        break;
    }
    failOpen(QStringLiteral("Gerät nicht gefunden! Interface:") + Name + com);
    return false;
}

void TFormRs232Lib::Reset() {
    Serial->Close();
    FState = StateIdle;
    FAbortRequested = false;
    RxBuffer.clear();
    LastChar = 0;
    ReplyTicks = 0;
    DelayTicks = 0;
    LastError.clear();
    // A wait still running on this link (a read that served the event loop when the
    // link was taken anew) ends without touching what the new user does.
    ++FGeneration;
    // Emitting after the bump lets the woken wait see the new generation at once, not at the next
    // tick.
    emit interrupted();
}

void TFormRs232Lib::CloseLink() {
    FState = StateIdle;
    Serial->Close();
}

void TFormRs232Lib::SendCommand(const QString& text) {
    // After a reply the state is StateReplyComplete or StateError, so callers set StateReady
    // before the next command. An aborted link sends nothing.
    if ((FState != StateIdle && FState != StateReady) || FAbortRequested) return;
    // Bytes left after an earlier reply's CR would otherwise be read as the start of this reply.
    FlushInput();
    RxBuffer.clear();
    LastChar = 0;
    if (!Serial->Active()) OpenLink(Serial->Port(), Serial->Baud(), InterfaceName);
    if (!Serial->Active()) {
        FState = StateError;
        return;
    }
    const QByteArray bytes = ToWin1252(text);
    for (const char c : bytes)
        Serial->WriteChar(c);
    Serial->WriteChar('\r');
    FState = StateCommandSent;
}

bool TFormRs232Lib::WaitForLine(QString& text) {
    if (FState != StateCommandSent || FAbortRequested) return true;
    const unsigned generation = FGeneration;
    ReplyTicks = ReplyWaitTicks;
    for (;;) {
        const int n = Serial->InQueueCount();
        for (int i = 0; i < n; ++i) {
            LastChar = Serial->ReadChar();
            if (LastChar == '\r') break;
            RxBuffer.append(Win1252Char(static_cast<unsigned char>(LastChar)));
        }
        if (LastChar == '\r') {
            FState = StateReplyComplete;
            break;
        }
        WaitForEvent(true);
        if (generation != FGeneration) {
            text.clear();
            return false;
        }
        if (ReplyTicks <= 0 || FAbortRequested) break;
    }
    bool result = true;
    // Only a time-out without CR gives false and StateError. An abort returns true with what was
    // gathered, and no pending command returns true with text untouched. Example: "OK" then CR
    // gives text "OK" and StateReplyComplete; bytes after the CR stay queued.
    if (ReplyTicks <= 0 && FState != StateReplyComplete) {
        result = false;
        FState = StateError;
    }
    text = RxBuffer;
    return result;
}

// Unlike WaitForLine, this always overwrites text: empty when no command was pending, the partial
// line after a time-out.
void TFormRs232Lib::ReceiveLine(QString& text) {
    QString line;
    WaitForLine(line);
    text = line;
}

QString TFormRs232Lib::ReadAvailable() {
    QString text;
    const int n = Serial->InQueueCount();
    for (int i = 0; i < n && !FAbortRequested; ++i)
        text.append(Win1252Char(static_cast<unsigned char>(Serial->ReadChar())));
    return text;
}

void TFormRs232Lib::FlushInput() {
    while (Serial->CharReady())
        Serial->ReadChar();
}

// Counts timer ticks, the first of which may come early: Delay(5) lasts between 400 and 500 ms. It
// does not wake on data, and it ends early on an abort or a Reset.
void TFormRs232Lib::Delay(int ticks) {
    const unsigned generation = FGeneration;
    DelayTicks = ticks;
    while (DelayTicks > 0 && !FAbortRequested && generation == FGeneration)
        WaitForEvent(false);
}

bool TFormRs232Lib::PulseCp2103Gpio() {
    if (!Serial->Active()) return false;
    Cp210xGpio& gpio = FGpio ? *FGpio : LibUsbCp210xGpio::System();
    const QString device = TSerial::DeviceForPort(Serial->Port());
    uint8_t part = 0;
    if (!gpio.GetPartNumber(device, part) || part != Cp2103PartNumber) return false;
    // GPIO line 1 high and straight back low.
    gpio.WriteLatch(device, Gpio1, Gpio1);
    gpio.WriteLatch(device, Gpio1, 0);
    return true;
}
