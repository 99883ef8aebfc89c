#pragma once
// The 100 ms input pump without its window: reads what the serial port holds, cuts it
// into CR-terminated lines (other control bytes dropped, the rest Windows-1252) for the
// parser of the device type, counts the data age and clears the measurement sets when
// it runs out. The input window owns one and calls Tick() from its timer.
#include <functional>
#include <QByteArray>
#include <QString>

class TSerial;

// Far beyond any analyser line; characters past it are dropped until the next CR.
inline constexpr int MaxLineLength = 4096;

class TInputPump {
public:
    // The port the serial path reads; not owned. Null or inactive: the path is idle.
    TSerial* Serial = nullptr;
    // The line being assembled.
    QString LineBuffer;
    // Set while received lines are to be thrown away (the window's "stop" box).
    bool Discard = false;
    // Every pump step counts here (the bridge's time-outs count these ticks).
    int BridgeTicks = 0;

    // Called with each complete line before it goes to the parser (the window logs it).
    std::function<void(const QString&)> LineSeen;
    // Called once when the serial device goes away, until the link is opened again.
    std::function<void()> LinkLost;

    // One step of the pump.
    void Tick();
    // The line assembly of the serial path: hands every complete line to the parser and
    // returns how many were complete.
    int Feed(const QByteArray& Bytes);
    // One received byte into LineBuffer: CR ends the line (true, the line in `Line`),
    // other control bytes are dropped, the rest is read as Windows-1252.
    bool Assemble(unsigned char Byte, QString& Line);
    // Counts the data age up to the time-out and clears the sets once there.
    void AgeStep();
    // Both measurement sets and the semicolon header are forgotten.
    static void ClearMeasurement();
    // A link was (re)opened: fresh data age, no half line, a new loss may be reported.
    void LinkOpened();

private:
    void pumpSerial();
    void handOver(const QString& Line);
    bool FLossReported = false;
};
