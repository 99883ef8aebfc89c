/*
 * Simulates an RN4020 module on a byte stream: Receive gathers characters into CR-ended lines,
 * Command answers each through FSink and logs it through FLog. Three flags hold the state:
 * FConnected, FMldpWanted and FMldp. Data mode begins in BecomeConnected only once both "I" has
 * arrived and the link is up, in either order, and then FStream sends one analyser block every
 * IntervalMs. Reboot clears all three flags, stops both timers and later announces "CMD" unless
 * NoCmd is set.
 */
#include "tools/rn4020-sim/Rn4020Simulator.h"

namespace {
constexpr int RebootMs = 100;
}

Rn4020Simulator::Rn4020Simulator(Rn4020Options options, std::function<void(const QByteArray&)> sink,
                                 std::function<void(const QString&)> log)
    : FOptions(std::move(options)), FSink(std::move(sink)), FLog(std::move(log)),
      FAnalyser(9, FOptions.Seed) {
    FStream.setInterval(FOptions.IntervalMs);
    connect(&FStream, &QTimer::timeout, this, &Rn4020Simulator::SendBlock);
    FConnectTimer.setSingleShot(true);
    connect(&FConnectTimer, &QTimer::timeout, this, &Rn4020Simulator::BecomeConnected);
}

void Rn4020Simulator::Receive(const QByteArray& bytes) {
    for (const char c : bytes) {
        // A CR ends a command and LF is dropped, so CR and CRLF endings both work; bytes after the
        // last CR wait in FLine for the next call.
        if (c == '\r') {
            const QByteArray line = FLine;
            FLine.clear();
            Command(line);
        } else if (c != '\n') {
            FLine.append(c);
        }
    }
}

void Rn4020Simulator::Reply(const QByteArray& text) {
    if (!FOptions.Silent) FSink(text + "\r\n");
}

void Rn4020Simulator::Command(const QByteArray& line) {
    FLog(QStringLiteral("received: ") + QString::fromLatin1(line));
    if (FMldp) {
        // In data mode everything goes to the analyser. The real module is taken back
        // to command mode by the GPIO pulse, which does not reach a pty: a reboot
        // command counts as if it had.
        if (line == "R,1") Reboot();
        return;
    }
    // The text before the first comma, so "E,0,..." is matched as "E"; a name in ErrCommands gets
    // ERR whatever its arguments and before any other handling.
    const QByteArray name = line.split(',').first();
    if (FOptions.ErrCommands.contains(name)) {
        Reply("ERR");
        return;
    }
    if (line == "V") {
        Reply("MCHP BTLE v1.23.5 (simulated)");
    } else if (line.startsWith("SF,") || line.startsWith("SR,") || line == "X") {
        Reply("AOK");
    } else if (line == "R,1") {
        Reboot();
    } else if (line == "F") {
        Reply("AOK");
        for (const QByteArray& device : FOptions.ScanLines)
            Reply(device);
    } else if (line.startsWith("E,0,") && line.size() > 4) {
        Reply("AOK");
        if (FOptions.ConnectedDelayMs > 0)
            FConnectTimer.start(FOptions.ConnectedDelayMs);
        else
            BecomeConnected();
    } else if (line == "I") {
        // Data mode begins once the link is up.
        FMldpWanted = true;
        // Without a link the wish is only stored; BecomeConnected enters data mode when the
        // connection comes later.
        if (FConnected) BecomeConnected();
    } else if (line.isEmpty()) {
        // a lone CR is no command
    } else {
        Reply("ERR");
    }
}

void Rn4020Simulator::BecomeConnected() {
    // Guards keep a repeated connect or "I" from sending "Connected" or "MLDP" twice.
    if (!FConnected) {
        FConnected = true;
        Reply("Connected");
    }
    if (FMldpWanted && !FMldp) {
        FMldp = true;
        Reply("MLDP");
        FStream.start();
    }
}

void Rn4020Simulator::Reboot() {
    FStream.stop();
    FConnectTimer.stop();
    FConnected = FMldp = FMldpWanted = false;
    Reply("Reboot");
    if (!FOptions.NoCmd) QTimer::singleShot(RebootMs, this, [this] { Reply("CMD"); });
}

void Rn4020Simulator::SendBlock() {
    // Silent stops the data stream as well as the replies.
    if (!FMldp || FOptions.Silent) return;
    const analysersim::SimBlock block = FAnalyser.NextBlock();
    QByteArray wire;
    for (const QByteArray& line : block.Lines)
        wire += line + (FOptions.CrLf ? "\r\n" : "\r");
    FSink(wire);
}
