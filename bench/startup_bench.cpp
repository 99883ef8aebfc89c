// Start-up of the whole kovin process, from the start of the process to its main window
// mapped on an X server, against a bare Qt main window built the same way.
//
// Both run on their own Xvfb with openbox, as on a desktop: "mapped" is the moment the
// window manager maps the frame holding the program's window (a MapNotify on the root
// window whose subtree holds a window of the child's _NET_WM_PID). The offscreen
// platform maps nothing, so it cannot tell when a window would be on the screen.
// kovin is started from a copy of its program folder with the settings of a first start
// (no serial port in the port table). Its creation of the input window closes the port
// with a 300 ms pause that the program must keep; the ratio leaves that pause out.
// The two are started in pairs, so that the machine's load weighs on both alike.
// A desktop has a D-Bus session bus, which Qt asks at start; without one libdbus forks
// for every start to look for a bus to launch, which costs a large process more than a
// small one. The bench brings its own bus when it runs outside a desktop session.
#include "tests/support/Desktop.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double PortClosePauseMs = 300;

// The pid a window says it belongs to (0 when it says none).
long WindowPid(Display* d, Window w) {
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 32 && count == 1) pid = long(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The window of `pid` in the subtree of `w` (the window manager's frame), or 0.
Window WindowOf(Display* d, Window w, long pid, int depth = 0) {
    if (WindowPid(d, w) == pid) return w;
    if (depth >= 3) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = WindowOf(d, children[i], pid, depth + 1);
    if (children) XFree(children);
    return found;
}

std::string Title(Display* d, Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

pid_t Spawn(const QString& program, const QString& workDir) {
    const QByteArray exe = program.toLocal8Bit();
    const QByteArray dir = workDir.toLocal8Bit();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(dir.constData()) != 0) ::_exit(126);
    char* argv[] = {const_cast<char*>(exe.constData()), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
}

void End(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Milliseconds from the start of `program` to its main window (captioned `title`)
// mapped; negative when it did not map one within 60 s.
double StartToMapped(Display* d, const QString& program, const std::string& title) {
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, True); // what came before this start does not count
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(program, QFileInfo(program).path());
    double ms = -1;
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(60)) {
        if (!XPending(d)) {
            ::usleep(200);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        // The frame is on the screen when its MapNotify comes; finding out whose frame it
        // is takes round trips that wait behind the program's first paint.
        const Clock::time_point mapped = Clock::now();
        if (e.type != MapNotify || e.xmap.override_redirect) continue;
        const Window w = WindowOf(d, e.xmap.window, pid);
        if (w && Title(d, w) == title) ms = std::chrono::duration<double, std::milli>(mapped - start).count();
    }
    End(pid);
    return ms;
}

Display* XDisplay = nullptr;
QString KovinProgram;
QString BareProgram;
std::vector<double> KovinMs, BareMs, Ratios;

// One iteration starts both programs, one right after the other and in turns first, so
// that a change of the machine's load between iterations weighs on both alike.
void BM_StartKovinAgainstBareWindow(benchmark::State& state) {
    bool bareFirst = true;
    for (auto _ : state) {
        double bare = -1, kovin = -1;
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == bareFirst)
                bare = StartToMapped(XDisplay, BareProgram, "bare");
            else
                kovin = StartToMapped(XDisplay, KovinProgram, "K O V I N");
        }
        bareFirst = !bareFirst;
        if (bare < 0 || kovin < 0) {
            state.SkipWithError("no main window was mapped");
            return;
        }
        BareMs.push_back(bare);
        KovinMs.push_back(kovin);
        Ratios.push_back((kovin - PortClosePauseMs) / bare);
        state.SetIterationTime(kovin / 1000.0);
    }
}
BENCHMARK(BM_StartKovinAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool CopyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// The fresh user's folders and the copy of the program folder; false when they cannot be made.
bool PrepareUser(const QTemporaryDir& home) {
    QDir(home.path()).mkpath("config");
    QDir(home.path()).mkpath("runtime");
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile table(home.filePath("ports.ini"));
    if (!table.open(QIODevice::WriteOnly)) return false;
    table.write("[Ports]\r\n"); // no serial port at all
    table.close();
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toLocal8Bit());
    qputenv("KOVIN_COMPORT_TABLE", home.filePath("ports.ini").toLocal8Bit());
    return CopyFolder(QStringLiteral(KOVIN_BIN_DIR), home.filePath("kovin"));
}

// A session bus of the bench's own unless one is there; null when there is one already.
// dbus-daemon prints its address on its first line.
std::unique_ptr<QProcess> StartSessionBus() {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return nullptr;
    auto bus = std::make_unique<QProcess>();
    bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address=1")});
    QByteArray address;
    while (!address.endsWith('\n') && bus->waitForReadyRead(10000))
        address += bus->readAll();
    if (!address.endsWith('\n')) {
        std::fprintf(stderr, "no session bus (dbus-daemon did not start): measuring without one\n");
        return nullptr;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    return bus;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!PrepareUser(home)) {
        std::fprintf(stderr, "cannot prepare a user with a copy of %s\n", KOVIN_BIN_DIR);
        return 1;
    }
    KovinProgram = home.filePath("kovin/kovin");
    BareProgram = QStringLiteral(KOVIN_BARE_WINDOW);
    const std::unique_ptr<QProcess> bus = StartSessionBus();
    qputenv("KOVIN_TEST_DESKTOP", "1366x768");
    if (!testutil::desktop::StartFromEnvironment()) return 1;
    XDisplay = XOpenDisplay(nullptr);
    if (!XDisplay) {
        testutil::desktop::Stop();
        return 1;
    }

    // A first start of each, not counted: it fills the page cache with the programs and
    // their libraries.
    StartToMapped(XDisplay, BareProgram, "bare");
    StartToMapped(XDisplay, KovinProgram, "K O V I N");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(XDisplay);
    testutil::desktop::Stop();

    const double kovin = Median(KovinMs);
    const double bare = Median(BareMs);
    if (kovin > 0 && bare > 0)
        std::printf("start to mapped main window (medians of %zu pairs): kovin %.0f ms (%.0f ms without the "
                    "port's 300 ms pause), bare window %.0f ms: %.2f times, median of the pairs' ratios "
                    "%.2f (target: below 1.5)\n",
                    KovinMs.size(), kovin, kovin - PortClosePauseMs, bare, (kovin - PortClosePauseMs) / bare,
                    Median(Ratios));
    return 0;
}
