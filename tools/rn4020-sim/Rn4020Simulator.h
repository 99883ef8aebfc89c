#pragma once
// The RN4020 module behind a CP2103 as the program meets it: command lines ended by
// CR in, replies ended by CR LF out; after "I" the analyser's lines pass through.
// No device here: the bytes go to a sink, the timing comes from Qt timers.
#include "tools/analyser-sim/AnalyserSimulator.h"

#include <functional>
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

struct Rn4020Options {
    QList<QByteArray> ScanLines;  // sent after the reply to "F"
    QSet<QByteArray> ErrCommands; // command names ("SF", "E", ...) answered with "ERR"
    bool NoCmd = false;           // a reboot never reports "CMD"
    bool Silent = false;          // nothing is ever answered
    int ConnectedDelayMs = 0;     // "Connected" this long after "E"
    bool CrLf = false;            // analyser lines end with CR LF instead of CR
    int IntervalMs = 1000;        // between two analyser blocks
    uint32_t Seed = 1;
};

class Rn4020Simulator : public QObject {
    Q_OBJECT
public:
    Rn4020Simulator(Rn4020Options options, std::function<void(const QByteArray&)> sink,
                    std::function<void(const QString&)> log);

    // Bytes from the program.
    void Receive(const QByteArray& bytes);

private:
    void Command(const QByteArray& line);
    void Reply(const QByteArray& text);
    void Reboot();
    void SendBlock();
    void BecomeConnected();

    Rn4020Options FOptions;
    std::function<void(const QByteArray&)> FSink;
    std::function<void(const QString&)> FLog;
    QByteArray FLine;
    bool FConnected = false;
    bool FMldpWanted = false;
    bool FMldp = false;
    QTimer FStream;
    QTimer FConnectTimer;
    analysersim::AnalyserSimulator FAnalyser;
};
