// analyser-sim: plays a flue gas analyser of one of KOVIN's device types on a serial
// device (a real port or one end of a socat pty pair), so that the program can be tried
// and tested without an analyser.
#include "tools/analyser-sim/AnalyserSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using analysersim::AnalyserSimulator;
using analysersim::SimBlock;

// main returns ExitUsage when the options fail. It returns ExitDeviceError when the device cannot
// be opened or set up, when the signal pipe cannot be made, or, through Finish, when the device is
// lost.
enum ExitCode { ExitOk = 0, ExitDeviceError = 1, ExitUsage = 2 };

// A device that stops reading must not make us hold an ever longer backlog: like a real
// analyser we send on and the bytes are lost.
constexpr qsizetype MaxBacklog = 64 * 1024;

// The two ends of a socket pair, filled by main. The signal handler writes into end 1, and a
// notifier on end 0 wakes the event loop, so Finish runs in the loop and not inside the handler.
int SignalPipe[2] = {-1, -1};

// The handler does nothing but a one-byte write(), which may be called from a signal handler; the
// result is deliberately ignored.
void OnSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &b, 1);
}

// Flushing after every text lets a reader on a pipe see each line as soon as it is written, not
// only when the buffer fills.
void Print(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Prefixes the program name and adds the newline, so callers pass only the message.
void Complain(const QString& text) {
    std::fputs(("analyser-sim: " + text + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// If this Qt build has no Windows-1252 codec, Latin-1 is used instead; the two agree on every byte
// except 0x80 to 0x9F.
QString FromWire(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1252");
    return decoder.isValid() ? decoder(bytes) : QString::fromLatin1(bytes);
}

// Maps a numeric rate to its termios constant. For an unlisted rate such as 300 or 14400 it
// returns false and leaves speed unchanged.
bool BaudConstant(int baud, speed_t& speed) {
    static const std::pair<int, speed_t> rates[] = {
        {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
        {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, constant] : rates) {
        if (rate == baud) {
            speed = constant;
            return true;
        }
    }
    return false;
}

// Raw 8N1 without any flow control; a pty takes these settings too.
int OpenRaw(const QString& path, speed_t speed, QString& error) {
    // O_NONBLOCK makes read and write return EAGAIN instead of blocking the event loop; O_NOCTTY
    // keeps a tty from becoming our controlling terminal.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    termios tio{};
    // tcgetattr fails on anything that is not a terminal, such as a regular file, so such a path
    // is refused here.
    if (::tcgetattr(fd, &tio) != 0) {
        error = QStringLiteral("%1: not a serial device (%2)")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    ::cfmakeraw(&tio);
    // Clears parity, the second stop bit, the size bits and hardware flow control before setting
    // CS8. CLOCAL ignores the modem lines, so the port works without carrier.
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // No software flow control, so no received byte can halt our output.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN and VTIME of 0 make read return at once, with 0 when nothing waits; Receive treats that
    // as the end of input.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = QStringLiteral("%1: cannot be set up (%2)")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Count 0 runs without end; Seed is overwritten by ParseOptions, from random_device when --seed is
// absent.
struct Options {
    QString Device;
    int Type = 0;
    int IntervalMs = 1000;
    qint64 Count = 0;
    speed_t Speed = B9600;
    bool Noise = false;
    bool Print = false;
    uint32_t Seed = 0;
};

// Owns the descriptor and closes it on destruction. The timer calls SendBlock, which appends each
// block's wire bytes to FBacklog; Flush writes them out, and the write notifier is enabled only
// while bytes are still waiting.
class Runner {
public:
    Runner(const Options& o, int fd) : FOptions(o), FFd(fd), FSim(o.Type, o.Seed, o.Noise) {
        if (FFd >= 0) {
            // The notifiers are children of FTimer, so they go with it. Without a device none
            // exist, and SendBlock and Finish never reach Flush, because both check FFd.
            FReadNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, &FTimer);
            QObject::connect(FReadNotifier, &QSocketNotifier::activated, [this] { Receive(); });
            FWriteNotifier = new QSocketNotifier(FFd, QSocketNotifier::Write, &FTimer);
            // Starts disabled because a writable tty would fire on every loop pass.
            FWriteNotifier->setEnabled(false);
            QObject::connect(FWriteNotifier, &QSocketNotifier::activated, [this] { Flush(); });
        }
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { SendBlock(); });
    }
    ~Runner() {
        if (FFd >= 0) ::close(FFd);
    }

    void Start() {
        FTimer.start(FOptions.IntervalMs);
        // The zero-delay shot sends the first block at once instead of after one full interval.
        QTimer::singleShot(0, &FTimer, [this] { SendBlock(); });
    }

    // A signal or the last block: what is still queued gets a moment to leave.
    void Finish(int code = ExitOk) {
        // Guards against a second signal, or the last block arriving after a signal, running the
        // shutdown twice.
        if (FFinishing) return;
        FTimer.stop();
        FFinishing = true;
        FExitCode = code;
        QElapsedTimer clock;
        clock.start();
        // Polls for up to one second, sleeping 2 ms between tries, since the write notifier is off
        // while finishing. After a device error the backlog is already empty and the exit code is
        // not ExitOk, so this is skipped.
        while (FFd >= 0 && !FBacklog.isEmpty() && FExitCode == ExitOk && clock.elapsed() < 1000) {
            Flush();
            if (!FBacklog.isEmpty()) ::usleep(2000);
        }
        if (!FBacklog.isEmpty() && FExitCode == ExitOk)
            Complain(QStringLiteral("%1 bytes not taken by the device").arg(FBacklog.size()));
        QCoreApplication::exit(FExitCode);
    }

private:
    void SendBlock() {
        if (FFinishing) return;
        const SimBlock block = FSim.NextBlock();
        ++FSent;
        // Prints block.Lines, not the wire bytes, so --print shows the lines without noise;
        // without a device, standard output is the only output.
        if (FOptions.Print || FFd < 0)
            for (const QByteArray& line : block.Lines)
                Print(FromWire(line) + u'\n');
        if (FFd >= 0) {
            // A block that would push the backlog past 64 KiB is dropped whole, so no line is ever
            // cut. The complaint comes once per stall, and any successful write clears FStalled.
            if (FBacklog.size() + block.Wire.size() > MaxBacklog) {
                if (!FStalled) Complain(QStringLiteral("the device takes no data; blocks are dropped"));
                FStalled = true;
            } else {
                FBacklog += block.Wire;
                Flush();
            }
        }
        // Counts every block made, dropped ones included, so --count 5 ends after five calls of
        // NextBlock.
        if (FOptions.Count > 0 && FSent >= FOptions.Count) Finish();
    }

    void Flush() {
        while (!FBacklog.isEmpty()) {
            // A partial write removes only the n bytes taken and tries again with the rest; EAGAIN
            // stops the loop until the write notifier fires.
            const ssize_t n = ::write(FFd, FBacklog.constData(), size_t(FBacklog.size()));
            if (n > 0) {
                FBacklog.remove(0, n);
                FStalled = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            DeviceLost(errno);
            return;
        }
        // Re-enabled only while bytes wait and we are not finishing, because Finish polls the
        // device itself.
        FWriteNotifier->setEnabled(!FBacklog.isEmpty() && !FFinishing);
    }

    // Lines from the program (its close command "W904"), cut as it cuts ours. The program
    // sends one blank when it opens the port, so the first line starts with it.
    void Receive() {
        // Reads until nothing waits. A CR ends a line; other bytes below 32, including an LF after
        // the CR, are dropped. trimmed() removes the program's opening blank, and empty lines are
        // not printed.
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(FFd, buf, sizeof buf);
            if (n > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    const unsigned char c = static_cast<unsigned char>(buf[i]);
                    if (c == '\r') {
                        const QString line = FromWire(FReceived).trimmed();
                        if (!line.isEmpty()) Print(QStringLiteral("received: %1\n").arg(line));
                        FReceived.clear();
                    } else if (c >= 32) {
                        FReceived += char(c);
                    }
                }
                continue;
            }
            // A tty in raw mode reads 0 when nothing is waiting; a lost peer gives EIO.
            if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            DeviceLost(errno);
            return;
        }
    }

    void DeviceLost(int error) {
        // Both notifiers are disabled first so a dead descriptor cannot keep firing. The backlog
        // is cleared so Finish does not try to flush into the lost device.
        FReadNotifier->setEnabled(false);
        FWriteNotifier->setEnabled(false);
        if (FFinishing) return;
        Complain(QStringLiteral("%1: %2").arg(FOptions.Device, QString::fromLocal8Bit(std::strerror(error))));
        FBacklog.clear();
        Finish(ExitDeviceError);
    }

    Options FOptions;
    int FFd;
    AnalyserSimulator FSim;
    QTimer FTimer;
    QSocketNotifier* FReadNotifier = nullptr;
    QSocketNotifier* FWriteNotifier = nullptr;
    QByteArray FBacklog;
    QByteArray FReceived;
    qint64 FSent = 0;
    bool FStalled = false;
    bool FFinishing = false;
    int FExitCode = ExitOk;
};

// The device list comes from DeviceName with its blanks trimmed, e.g. "HVL80 " becomes "HVL80".
QString Description() {
    QString types;
    for (int t = 1; t <= 9; ++t)
        types += QStringLiteral("  %1  %2\n").arg(t).arg(AnalyserSimulator::DeviceName(t).trimmed());
    return QStringLiteral(
               "Plays a flue gas analyser of a KOVIN device type: every interval it writes the lines\n"
               "of one measurement, CR-terminated, to a serial device (a port, or one end of a socat\n"
               "pty pair), with values drifting slowly around O2 8 %, CO2 9.5 %, CO 40 ppm, NO 60 ppm,\n"
               "NO2 3 ppm, SO2 5 ppm, 20 \u00b0C air, 150 \u00b0C flue gas, draught -0.10 hPa, as far as\n"
               "the type's format carries them. Values are in ppm; the mg/m\u00b3 display is KOVIN's\n"
               "own conversion. Lines the device sends back (KOVIN's close command W904) are printed\n"
               "as \"received: <line>\". Without --device the lines go to standard output.\n\n"
               "Device types:\n") +
           types +
           QStringLiteral(
               "\n--noise disturbs the link the way a bad cable does, without touching what KOVIN\n"
               "reads: control bytes (TAB, LF, NUL, BEL, ESC, XON/XOFF ...) inside lines, which KOVIN\n"
               "drops; LF after CR; bytes 0x80-0xFF and overlong tails of several hundred characters\n"
               "where the format is not read (after a code line's value, behind a keyword line's\n"
               "words, past the last column, in fields beyond the header's columns); and, for the\n"
               "types whose parser ignores foreign lines (all but 5 and 6), whole junk lines of\n"
               "bytes 0x80-0xFF. --print shows the lines without the noise.");
}

// QCommandLineParser::process itself exits on --help or an unknown option. Bad values return false
// after one complaint naming the option.
bool ParseOptions(const QCoreApplication& app, Options& o) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Description());
    parser.addHelpOption();
    const QCommandLineOption device({"d", "device"}, "Serial device to write to.", "path");
    const QCommandLineOption type({"t", "type"}, "Device type, 1 to 9 (see above).", "n");
    const QCommandLineOption interval({"i", "interval"}, "Milliseconds between measurements (1000).", "ms",
                                      "1000");
    const QCommandLineOption count(
        {"c", "count"}, "Stop after n measurements; 0 runs until SIGTERM or SIGINT (0).", "n", "0");
    const QCommandLineOption baud({"b", "baud"}, "Baud rate, 1200 to 921600 (9600).", "rate", "9600");
    const QCommandLineOption noise("noise", "Disturb the link (see above).");
    const QCommandLineOption seed("seed", "Seed of the values and the noise; the same seed repeats a run.",
                                  "s");
    const QCommandLineOption print({"p", "print"}, "Also show every line on standard output.");
    parser.addOptions({device, type, interval, count, baud, noise, seed, print});
    parser.process(app);

    auto fail = [](const QString& text) {
        Complain(text + QStringLiteral(" (see --help)"));
        return false;
    };
    bool ok = false;
    o.Type = parser.value(type).toInt(&ok);
    // --type has no default, so it must be given explicitly as well as parse as 1 to 9.
    if (!parser.isSet(type) || !ok || !AnalyserSimulator::IsDeviceType(o.Type))
        return fail(QStringLiteral("--type must be a device type from 1 to 9"));
    o.IntervalMs = parser.value(interval).toInt(&ok);
    if (!ok || o.IntervalMs < 1) return fail(QStringLiteral("--interval must be 1 ms or more"));
    o.Count = parser.value(count).toLongLong(&ok);
    if (!ok || o.Count < 0) return fail(QStringLiteral("--count must be 0 or more"));
    // A rate that is not a number reads as 0, which matches no entry, so the check fails either
    // way.
    if (!BaudConstant(parser.value(baud).toInt(&ok), o.Speed) || !ok)
        return fail(QStringLiteral("--baud %1 is not a supported rate").arg(parser.value(baud)));
    if (parser.isSet(seed)) {
        o.Seed = parser.value(seed).toUInt(&ok);
        if (!ok) return fail(QStringLiteral("--seed must be a number from 0 to 4294967295"));
    } else {
        // Without --seed every run differs; giving the seed printed or chosen repeats both values
        // and noise.
        o.Seed = std::random_device{}();
    }
    o.Device = parser.value(device);
    o.Noise = parser.isSet(noise);
    o.Print = parser.isSet(print);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("analyser-sim"));
    Options options;
    if (!ParseOptions(app, options)) return ExitUsage;

    int fd = -1;
    if (!options.Device.isEmpty()) {
        QString error;
        fd = OpenRaw(options.Device, options.Speed, error);
        if (fd < 0) {
            Complain(error);
            return ExitDeviceError;
        }
    }

    // With SIGPIPE ignored, a write to a closed peer fails with EPIPE, which Flush passes to
    // DeviceLost, instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) {
        Complain(QStringLiteral("no signal pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return ExitDeviceError;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by the handler continue rather than fail with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    Runner runner(options, fd);
    QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
    // Takes the byte, disables itself so further signals are ignored, and lets the runner flush
    // and exit with ExitOk.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&runner, &signalNotifier] {
        char b;
        [[maybe_unused]] const ssize_t n = ::read(SignalPipe[0], &b, 1);
        signalNotifier.setEnabled(false);
        runner.Finish();
    });
    runner.Start();
    return app.exec();
}
