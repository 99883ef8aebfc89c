// rn4020-sim: plays KOVIN's Bluetooth LE USB adapter (a CP2103 with an RN4020 module)
// on a serial device, one end of a socat pty pair, so that the adapter code can be
// tried and tested without the adapter. Every command line received is printed as
// "received: <line>".
#include "tools/rn4020-sim/Rn4020Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Process exit status: 2 when the options are rejected, 1 when the device cannot be opened or set
// up, otherwise whatever the event loop returns.
enum ExitCode { ExitOk = 0, ExitDeviceError = 1, ExitUsage = 2 };

void Complain(const QString& text) {
    std::fputs(("rn4020-sim: " + text + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Serves both as the simulator's log and for the "ready" line; the flush matters because stdout is
// fully buffered when piped, so a test reading it would otherwise see nothing until exit.
void Print(const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Raw 8N1 without flow control, as the adapter's port runs.
int OpenRaw(const QString& path, QString& error) {
    // O_NONBLOCK lets the read loop in main stop as soon as nothing is waiting, instead of
    // blocking the event loop; O_NOCTTY keeps a pty from becoming this process's controlling
    // terminal.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    termios tio{};
    // tcgetattr fails on anything that is not a terminal, so a regular file is refused here; each
    // failure path closes the descriptor before returning -1.
    if (::tcgetattr(fd, &tio) != 0) {
        error = path + QStringLiteral(": not a serial device");
        ::close(fd);
        return -1;
    }
    ::cfmakeraw(&tio);
    // Clearing CSTOPB gives one stop bit and clearing CRTSCTS drops hardware flow control; CLOCAL
    // ignores modem status lines and CREAD enables the receiver.
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0, read returns at once with whatever bytes are there, possibly
    // none.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = path + QStringLiteral(": cannot be set up");
        ::close(fd);
        return -1;
    }
    return fd;
}

// The replies are short; a pty that takes nothing for a while loses them, as a
// module's UART would.
void WriteAllBytes(int fd, const QByteArray& bytes) {
    // stalls counts consecutive attempts that wrote nothing, including EAGAIN on a full pty; any
    // progress resets it, so only about 1000 idle milliseconds in a row make the rest of the bytes
    // be dropped without notice.
    qsizetype done = 0;
    int stalls = 0;
    while (done < bytes.size() && stalls < 1000) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            stalls = 0;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ++stalls;
            ::usleep(1000);
        }
    }
}

// Fills device and o from the command line and returns false after printing the reason; --help and
// unknown options are handled inside parser.process, which ends the process itself.
bool ParseOptions(const QCoreApplication& app, QString& device, Rn4020Options& o) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the Bluetooth LE USB adapter (RN4020 module) on a serial device. Commands: V, SF,2,\n"
        "SR,<bitmap>, X -> AOK; R,1 -> Reboot, then CMD; F -> AOK and the --scan lines;\n"
        "E,0,<MAC> -> AOK, then Connected; I -> MLDP, then VX2400 code lines every --interval.\n"
        "In data mode only R,1 is heard (the GPIO pulse that frees the real module does not\n"
        "reach a pty). Replies end with CR LF."));
    parser.addHelpOption();
    const QCommandLineOption dev({"d", "device"}, "Serial device to play on.", "path");
    const QCommandLineOption scan("scan", "A device line of the scan result (repeatable).", "line");
    const QCommandLineOption err("err", "Answer ERR to this command name: SF, SR, E, I (repeatable).",
                                 "name");
    const QCommandLineOption noCmd("no-cmd", "A reboot never reports CMD.");
    const QCommandLineOption silent("silent", "Never answer anything.");
    const QCommandLineOption late("connected-delay", "Report Connected this long after E (0).", "ms", "0");
    const QCommandLineOption crlf("crlf", "End the analyser's lines with CR LF instead of CR.");
    const QCommandLineOption interval({"i", "interval"}, "Milliseconds between measurements (1000).", "ms",
                                      "1000");
    const QCommandLineOption seed("seed", "Seed of the analyser's values (1).", "s", "1");
    parser.addOptions({dev, scan, err, noCmd, silent, late, crlf, interval, seed});
    parser.process(app);
    // Prints the reason with a pointer to --help and yields false, so each check below can return
    // its result directly.
    auto fail = [](const QString& text) {
        Complain(text + QStringLiteral(" (see --help)"));
        return false;
    };
    device = parser.value(dev);
    if (device.isEmpty()) return fail(QStringLiteral("--device is required"));
    for (const QString& s : parser.values(scan))
        o.ScanLines.append(s.toLatin1());
    for (const QString& s : parser.values(err))
        o.ErrCommands.insert(s.toLatin1());
    o.NoCmd = parser.isSet(noCmd);
    o.Silent = parser.isSet(silent);
    o.CrLf = parser.isSet(crlf);
    bool ok = false;
    // toInt sets ok to false for text such as "abc", and a negative delay is refused on the same
    // line.
    o.ConnectedDelayMs = parser.value(late).toInt(&ok);
    if (!ok || o.ConnectedDelayMs < 0) return fail(QStringLiteral("--connected-delay must be 0 or more"));
    o.IntervalMs = parser.value(interval).toInt(&ok);
    if (!ok || o.IntervalMs < 1) return fail(QStringLiteral("--interval must be 1 ms or more"));
    // toUInt refuses negative numbers and anything above the 32-bit range, so any accepted value
    // fits the uint32_t seed.
    o.Seed = parser.value(seed).toUInt(&ok);
    if (!ok) return fail(QStringLiteral("--seed must be a number from 0 to 4294967295"));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rn4020-sim"));
    QString device;
    Rn4020Options options;
    if (!ParseOptions(app, device, options)) return ExitUsage;
    QString error;
    const int fd = OpenRaw(device, error);
    if (fd < 0) {
        Complain(error);
        return ExitDeviceError;
    }
    // SIGTERM ends it as it stands: nothing is kept that would need saving.
    std::signal(SIGPIPE, SIG_IGN);

    // The sink writes each reply straight to the device; the log goes to stdout, where every
    // received command line appears.
    Rn4020Simulator sim(
        options, [fd](const QByteArray& bytes) { WriteAllBytes(fd, bytes); }, Print);
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buf[256];
        // Drains everything waiting in 256-byte chunks and hands each chunk to the simulator in
        // order; a read of 0 or EAGAIN ends the pass until the notifier fires again.
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                sim.Receive(QByteArray(buf, n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Nothing waiting; a pty whose program side is closed reads EIO until it
            // is opened again, which must not make the notifier spin.
            if (n < 0 && errno == EIO) {
                // Readiness is paused for 50 ms at a time, so the device is polled at most about
                // 20 times a second until the other side reopens it; giving the timer the notifier
                // as its context means the callback is dropped if the notifier is gone.
                notifier.setEnabled(false);
                QTimer::singleShot(50, &notifier, [&notifier] { notifier.setEnabled(true); });
            }
            return;
        }
    });
    // Printed only once the device is set up and the notifier connected, so a script can wait for
    // this line before opening the other end.
    Print(QStringLiteral("ready"));
    const int code = app.exec();
    ::close(fd);
    return code;
}
