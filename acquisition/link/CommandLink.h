#pragma once
// A command/response link over one serial port: sends a command line ended by CR,
// waits up to one second for a reply line, reads what has arrived, pauses in steps of
// 100 ms, and pulses GPIO line 1 of a CP2103 USB serial chip. The waits serve the
// event loop (woken by received data, the link's 100 ms timer or an abort), so timers
// and user actions run meanwhile; one operation at a time per link.
#include "acquisition/link/Serial.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QString>
#include <QTimer>

class Cp210xGpio;

class TFormRs232Lib : public QObject {
    Q_OBJECT
public:
    enum : uint8_t {
        StateIdle = 0,
        StateReady = 1,
        StateCommandSent = 2,
        StateReplyComplete = 3,
        StateError = 4,
        StateOpenFailed = 8,
    };
    static constexpr int ReplyWaitTicks = 10;

    explicit TFormRs232Lib(QObject* owner = nullptr);
    ~TFormRs232Lib() override;

    void SetState(uint8_t value) { FState = value; }
    uint8_t GetState() const { return FState; }

    bool OpenLink(int Port, int Baud, const QString& Name);
    void CloseLink();
    void SendCommand(const QString& text);
    bool WaitForLine(QString& text);
    void ReceiveLine(QString& text);
    QString ReadAvailable();
    void FlushInput();
    void Delay(int ticks);
    bool PulseCp2103Gpio();

    // Stops every wait at once and refuses every later send and wait of this link;
    // never cleared (the adapter makes a new link instead).
    void RequestAbort();
    bool AbortRequested() const { return FAbortRequested; }
    // The link as new for its next user: port closed, idle, no abort, empty buffers.
    void Reset();

    QString InterfaceName;
    bool Silent = false;
    std::unique_ptr<TSerial> Serial;
    // The text of the last open failure, also when Silent.
    QString LastError;
    // Shows an open failure unless Silent (the window's error box).
    std::function<void(const QString&)> ShowErrorBox;
    // The chip's GPIO; the system's USB devices unless set.
    void SetGpio(Cp210xGpio* gpio) { FGpio = gpio; }

    int ReplyTicks = 0;
    int DelayTicks = 0;
    QString RxBuffer;
    char LastChar = 0;

signals:
    void abortRequested();
    void interrupted();

private:
    void Rs232TimerTimer();
    // Serves the event loop until data arrives (when asked), the timer ticks or an
    // abort is requested.
    void WaitForEvent(bool wakeOnData);
    void failOpen(const QString& text);

    QTimer Rs232Timer;
    uint8_t FState = StateIdle;
    bool FAbortRequested = false;
    unsigned FGeneration = 0;
    Cp210xGpio* FGpio = nullptr;
};
