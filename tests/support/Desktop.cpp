#include "tests/support/Desktop.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testutil::desktop {

namespace {
pid_t XServer = 0;
pid_t WindowManager = 0;
QString DesktopName;

int scaled(int ms) {
    return ms * std::max(1, qEnvironmentVariableIntValue("KOVIN_TEST_TIME_SCALE"));
}

pid_t spawn(const std::vector<std::string>& args, int stdoutFd) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: its own process group, so that nothing it starts outlives the test, and
    // it ends with the test even when the test is killed.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (stdoutFd >= 0) ::dup2(stdoutFd, 1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void end(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        ::usleep(10000);
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = 0;
}

// Runs a tool of the X client utilities to its end; its standard output.
QByteArray run(const QString& program, const QStringList& args, bool* ok = nullptr) {
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(scaled(20000));
    if (ok) *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// Openbox claims the display (and names itself on the root window) before it has finished
// starting; a window mapped in between is never managed. Its start-up command runs only
// once it takes new windows: it marks the root window.
const char* const WindowManagerReady = "_KOVIN_WM_READY";

bool windowManagerReady() {
    bool ok = false;
    const QByteArray out = run(
        QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("-notype"), QString::fromLatin1(WindowManagerReady)}, &ok);
    return ok && out.contains("\"yes\"");
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > scaled(timeoutMs)) return false;
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool xdotool(const QStringList& args) {
    bool ok = false;
    run(QStringLiteral("xdotool"), args, &ok);
    QCoreApplication::processEvents();
    return ok;
}

QString visibleText(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

QString describe(const QWidget* w) {
    QString name = w->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
    return name;
}

bool insideScrolledContent(const QWidget* w, const QWidget* top) {
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            if (area->viewport() && area->viewport()->isAncestorOf(w)) return true;
    }
    return false;
}
} // namespace

bool StartFromEnvironment() {
    // WIDTHxHEIGHT, with "@factor" for Qt's scale factor.
    const QList<QByteArray> spec = qgetenv("KOVIN_TEST_DESKTOP").split('@');
    const QByteArray size = spec.first();
    if (size.isEmpty()) return true;
    if (spec.size() > 1) qputenv("QT_SCALE_FACTOR", spec.at(1));
    int fds[2];
    if (::pipe(fds) != 0) return false;
    XServer = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size.toStdString() + "x24",
                     "-nolisten", "tcp", "-noreset"},
                    -1);
    ::close(fds[1]);
    std::string display;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    ::close(fds[0]);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start (is the package xvfb installed?)\n");
        Stop();
        return false;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    const std::string ready = WindowManagerReady;
    WindowManager = spawn(
        {"openbox", "--sm-disable", "--startup", "xprop -root -f " + ready + " 8s -set " + ready + " yes"},
        -1);
    if (!waitUntil(windowManagerReady, 20000)) {
        std::fprintf(stderr, "openbox did not take the display :%s\n", display.c_str());
        Stop();
        return false;
    }
    DesktopName = QString::fromLatin1(size);
    if (ScaleFactor() != 1.0) DesktopName += QStringLiteral("@") + QString::number(ScaleFactor());
    return true;
}

void Stop() {
    end(WindowManager);
    end(XServer);
}

bool Active() {
    return XServer > 0;
}

double ScaleFactor() {
    bool ok = false;
    const double f = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && f > 0 ? f : 1.0;
}

QString Name() {
    return DesktopName.isEmpty() ? QStringLiteral("offscreen") : DesktopName;
}

QPoint NativePoint(const QWidget* w, QPoint local) {
    const QPoint global = w->mapToGlobal(local);
    const double ratio =
        w->window()->windowHandle() ? w->window()->windowHandle()->devicePixelRatio() : ScaleFactor();
    return QPoint(qRound(global.x() * ratio), qRound(global.y() * ratio));
}

bool ClickNative(QPoint native, int button) {
    // "mousemove --sync" waits for the pointer to move, for ever when it is already
    // there (a second click on the same spot): step beside the point first.
    xdotool({QStringLiteral("mousemove"), QString::number(native.x() + 1), QString::number(native.y() + 1)});
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(native.x()),
                    QString::number(native.y()), QStringLiteral("click"), QString::number(button)});
}

bool Click(const QWidget* w, QPoint local, int button) {
    if (local == QPoint(-1, -1)) local = w->rect().center();
    return ClickNative(NativePoint(w, local), button);
}

bool Key(const QString& keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
    args += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return xdotool(args);
}

bool Type(const QString& text) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool WaitForActive(QWidget* w, int timeoutMs) {
    return waitUntil([w] { return w->isVisible() && w->isActiveWindow(); }, timeoutMs);
}

namespace {
// The frame the window manager drew around `w`, in Qt's units, from the extents it
// published on the window; none while it has not framed it. Qt's own frame margins can
// stay at zero when the reparenting reaches it before the window is mapped.
QMargins frameExtents(const QWidget* w) {
    if (!Active() || !w->isWindow() || !w->windowHandle()) return {};
    bool ok = false;
    const QByteArray out = run(QStringLiteral("xprop"),
                               {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("-notype"),
                                QStringLiteral("_NET_FRAME_EXTENTS")},
                               &ok);
    const int eq = out.indexOf('=');
    if (!ok || eq < 0) return {};
    const QList<QByteArray> parts = out.mid(eq + 1).trimmed().split(',');
    if (parts.size() != 4) return {};
    const double ratio = w->windowHandle()->devicePixelRatio();
    auto px = [&](int i) { return qRound(parts.at(i).trimmed().toInt() / ratio); };
    return QMargins(px(0), px(2), px(1), px(3)); // left, right, top, bottom on the wire
}
} // namespace

// Where the X server has the window itself, in its pixels.
QRect nativeGeometry(const QWidget* w) {
    bool ok = false;
    const QByteArray out =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())}, &ok);
    if (!ok) return {};
    auto field = [&out](const char* name) {
        const int at = out.indexOf(name);
        if (at < 0) return -1;
        const int end = out.indexOf('\n', at);
        return out.mid(at + int(std::strlen(name)), end - at - int(std::strlen(name))).trimmed().toInt();
    };
    return QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
                 field("Height:"));
}

QRect FrameGeometry(const QWidget* w) {
    if (!Active() || !w->isWindow() || !w->windowHandle()) return w->frameGeometry();
    const double ratio = w->windowHandle()->devicePixelRatio();
    const QRect n = nativeGeometry(w);
    const QRect client(qRound(n.x() / ratio), qRound(n.y() / ratio), qRound(n.width() / ratio),
                       qRound(n.height() / ratio));
    return client.marginsAdded(frameExtents(w));
}

bool WaitForFrame(QWidget* w, int timeoutMs) {
    // Framed, and Qt knows where the frame put the window (clicks are aimed by Qt's idea).
    return waitUntil(
        [w] {
            if (!w->isVisible() || frameExtents(w).top() <= 0) return false;
            const double ratio = w->windowHandle()->devicePixelRatio();
            const QRect n = nativeGeometry(w);
            const QPoint qt = w->mapToGlobal(QPoint(0, 0));
            return std::abs(qRound(qt.x() * ratio) - n.x()) <= 1 &&
                   std::abs(qRound(qt.y() * ratio) - n.y()) <= 1;
        },
        timeoutMs);
}

QString Screenshot(const QString& name) {
    QString dir = qEnvironmentVariable("KOVIN_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QString file = name + QStringLiteral("-") + Name();
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.@-]")), QStringLiteral("_"));
    const QString path = dir + QStringLiteral("/") + file + QStringLiteral(".png");
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(path)) return {};
    return path;
}

QStringList FitProblems(const QWidget* top) {
    QStringList problems;
    const QRect screen = top->screen() ? top->screen()->availableGeometry() : QRect();
    // A form inside another window (a child of the main window's client area) has no
    // frame of its own: its place on the screen, and it must show whole in its window.
    const QRect frame =
        top->isWindow() ? FrameGeometry(top) : QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
    if (!top->isWindow()) {
        const QWidget* window = top->window();
        const QRect inWindow(top->mapTo(window, QPoint(0, 0)), top->size());
        if (!window->rect().contains(inWindow))
            problems << QStringLiteral("%1: %2x%3 at %4,%5 beyond its window %6 (%7x%8)")
                            .arg(describe(top))
                            .arg(top->width())
                            .arg(top->height())
                            .arg(inWindow.x())
                            .arg(inWindow.y())
                            .arg(describe(window))
                            .arg(window->width())
                            .arg(window->height());
    }
    // At a scale factor the window manager's frame, measured in the X server's pixels,
    // comes back rounded: a maximised window may seem one pixel larger than the screen.
    const int slack = ScaleFactor() > 1.0 ? 1 : 0;
    if (screen.isValid() && !screen.adjusted(-slack, -slack, slack, slack).contains(frame))
        problems << QStringLiteral("%1: frame %2,%3 %4x%5 beyond the screen %6x%7")
                        .arg(describe(top))
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height())
                        .arg(screen.width())
                        .arg(screen.height());
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || insideScrolledContent(w, top)) continue;
        const QWidget* parent = w->parentWidget();
        if (parent && !parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            problems << QStringLiteral("%1: %2x%3 at %4,%5 beyond its parent %6 (%7x%8)")
                            .arg(describe(w))
                            .arg(w->width())
                            .arg(w->height())
                            .arg(w->x())
                            .arg(w->y())
                            .arg(describe(parent))
                            .arg(parent->width())
                            .arg(parent->height());
        int needed = 0;
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (!l->wordWrap() && !l->text().isEmpty() && !Qt::mightBeRichText(l->text())) {
                text = visibleText(l->text());
                int widest = 0;
                for (const QString& line : text.split(QLatin1Char('\n')))
                    widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
                needed =
                    widest + 2 * l->margin() + l->contentsMargins().left() + l->contentsMargins().right();
            }
        } else if (auto* p = qobject_cast<const QPushButton*>(w)) {
            // The caption inside the frame, with two pixels each side; not the size hint,
            // in which some styles give every captioned button a minimum width of its own,
            // nor the full button margin, which Qt's own size hint does not reserve either.
            if (!p->text().isEmpty()) {
                text = visibleText(p->text());
                const QStyle* st = p->style();
                needed = p->fontMetrics().horizontalAdvance(text) + 4 +
                         2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, p);
                if (!p->icon().isNull()) needed += p->iconSize().width() + 4;
            }
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            auto* b = static_cast<const QAbstractButton*>(w);
            if (!b->text().isEmpty()) {
                text = visibleText(b->text());
                needed = b->minimumSizeHint().width();
            }
        } else if (auto* t = qobject_cast<const QToolButton*>(w)) {
            // A caption beside or under a picture, or alone; a picture button has none.
            const bool pictureOnly = t->toolButtonStyle() == Qt::ToolButtonIconOnly ||
                                     t->toolButtonStyle() == Qt::ToolButtonFollowStyle;
            if (!t->text().isEmpty() && (!pictureOnly || t->icon().isNull())) {
                text = visibleText(t->text());
                int widest = 0;
                for (const QString& line : text.split(QLatin1Char('\n')))
                    widest = std::max(widest, t->fontMetrics().horizontalAdvance(line));
                needed = widest + 2;
                if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
                    needed += t->iconSize().width() + 4;
            }
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty()) {
                text = visibleText(g->title());
                needed = g->fontMetrics().horizontalAdvance(text) + 8;
            }
        } else if (auto* h = qobject_cast<const QHeaderView*>(w)) {
            if (h->orientation() == Qt::Horizontal && h->model()) {
                // The style draws a title inside a margin on either side.
                const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
                for (int i = 0; i < h->count(); ++i) {
                    if (h->isSectionHidden(i)) continue;
                    const QString title = h->model()->headerData(i, Qt::Horizontal).toString();
                    const int wanted = h->fontMetrics().horizontalAdvance(title) + 2 * margin;
                    if (wanted > h->sectionSize(i))
                        problems << QStringLiteral("%1: column title \"%2\" needs %3 px, has %4")
                                        .arg(describe(h->parentWidget() ? h->parentWidget() : h), title)
                                        .arg(wanted)
                                        .arg(h->sectionSize(i));
                }
            }
        }
        if (needed > w->width())
            problems << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                            .arg(describe(w), text)
                            .arg(needed)
                            .arg(w->width());
    }
    return problems;
}

} // namespace testutil::desktop
