/*
 * Test helpers built on the Qt event loop. Modal answers are 10 ms timers parented to one hidden
 * root object, so CancelModalAnswers can stop every one still waiting between tests, and the
 * file-dialog and click answers build on the generic modal answer. WaitFor and Spin pump events
 * while they poll. The rest wraps POSIX calls: a process runner, file reading and writing, a
 * sparse table, an address-space limit, and a socat pty pair with a raw non-blocking end.
 */
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace testutil {

namespace {
// The sanitizer build runs everything several times slower: its environment stretches
// every time limit of the tests by KOVIN_TEST_TIME_SCALE.
int scaled(int ms) {
    // Read once per process. An unset, zero or negative value gives 1 through max, so with
    // KOVIN_TEST_TIME_SCALE=4 a 5000 ms limit becomes 20000 ms.
    static const int scale = std::max(1, qEnvironmentVariableIntValue("KOVIN_TEST_TIME_SCALE"));
    return ms * scale;
}

// Every poller hangs below this object, so a test's unused answer never reaches the next test.
QObject& pollers() {
    // Created on first use and kept for the process's whole life; only waiting timers hang below
    // it, so findChildren finds exactly those.
    static QObject* root = new QObject;
    return *root;
}
} // namespace

void CancelModalAnswers() {
    for (QTimer* t : pollers().findChildren<QTimer*>()) {
        t->stop();
        t->deleteLater();
    }
}

std::shared_ptr<ModalAnswer> AnswerNextModal(std::function<void(QWidget*)> handler, int timeoutMs) {
    timeoutMs = scaled(timeoutMs);
    auto answer = std::make_shared<ModalAnswer>();
    // The lambda captures the shared answer, so the caller's copy fills in once a modal shows;
    // until then Seen stays false.
    auto* timer = new QTimer(&pollers());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, handler, timeoutMs] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            answer->Seen = true;
            answer->Title = w->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                answer->Text = box->text();
            } else {
                // Other widgets give the texts of their visible, non-empty labels, joined without
                // any separator in findChildren order.
                for (QLabel* l : w->findChildren<QLabel*>())
                    if (l->isVisible() && !l->text().isEmpty()) answer->Text += l->text();
            }
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->isVisible()) answer->ButtonTexts.append(b->text());
            // The timer stops and leaves pollers() before the handler runs. The handler may spin
            // the event loop itself (the file dialog answer waits for its folder), and a live
            // timer would hand it the same widget again.
            timer->stop();
            timer->setParent(nullptr);
            timer->deleteLater();
            handler(w);
            return;
        }
        // With no visible modal within the scaled limit, the timer removes itself and the answer
        // keeps Seen false.
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->setParent(nullptr);
            timer->deleteLater();
        }
    });
    timer->start(10);
    return answer;
}

std::shared_ptr<ModalAnswer> ClickInNextModal(const QString& buttonText, int timeoutMs) {
    return AnswerNextModal(
        [buttonText](QWidget* w) {
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                if (b->isVisible() && b->text() == buttonText) {
                    b->click();
                    return;
                }
            }
            // With no matching visible button, a dialog is rejected so it cannot block the test; a
            // modal that is no QDialog stays open.
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        },
        timeoutMs);
}

namespace {
// The patterns of a filter such as "Sprachdatei (*.lng)"; a filter without brackets
// is its own pattern list.
QStringList FilterPatterns(const QString& filter) {
    // The last bracket pair wins: "Sprachdatei (*.lng)" has open 12 and close 18, so mid(13, 5)
    // gives "*.lng". A filter without such a pair is split as it stands.
    const qsizetype open = filter.lastIndexOf('(');
    const qsizetype close = filter.lastIndexOf(')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(' ', Qt::SkipEmptyParts);
}

// The dialog's view of its folder is complete: the model, which reads it on a thread
// of its own, holds as many entries as the folder shows through the dialog's filter.
bool FolderLoaded(QFileDialog* dialog) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model) return true;
    const QDir dir = dialog->directory();
    QStringList patterns = FilterPatterns(dialog->selectedNameFilter());
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    // Files matching the filter plus subfolders, both without dot entries; the model passes once
    // it holds at least that many rows.
    const qsizetype expected = dir.entryList(patterns, QDir::Files | QDir::NoDotAndDotDot).size() +
                               dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size();
    return model->rowCount(model->index(dir.absolutePath())) >= expected;
}
} // namespace

std::shared_ptr<ModalAnswer> AnswerFileDialog(const QString& path, std::function<void(QFileDialog*)> inspect,
                                              std::function<void()> then, int timeoutMs) {
    return AnswerNextModal(
        [path, inspect, then](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                ADD_FAILURE() << "the next modal is no file dialog: " << w->metaObject()->className();
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "the file dialog has no name field";
                dialog->reject();
                return;
            }
            // Once the folder is in, the dialog selects what the name field matches and,
            // while the field lacks the focus, writes that selection back into it; the
            // focus comes at some point after showing. So: wait for the folder, select
            // the file and put the name into the field as well.
            EXPECT_TRUE(WaitFor([dialog] { return FolderLoaded(dialog); }, 10000))
                << "the file dialog did not load " << dialog->directory().absolutePath().toStdString();
            // Only now: a box watcher set up here must not see this dialog, still open
            // while its folder loads, as the next box.
            if (inspect) inspect(dialog);
            dialog->selectFile(path);
            name->setText(path);
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept is protected
            if (then) then();
        },
        timeoutMs);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    timeoutMs = scaled(timeoutMs);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // On timeout done() is asked once more, so a condition that turned true during the last
        // sleep still counts.
        if (t.elapsed() > timeoutMs) return done();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// The name setlocale returns may be overwritten by the next call, so it is copied into FOld before
// the switch. An unknown name leaves the locale as it was and FActive false.
ScopedLocale::ScopedLocale(const char* name) : FOld(std::setlocale(LC_ALL, nullptr)) {
    FActive = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedLocale::~ScopedLocale() {
    std::setlocale(LC_ALL, FOld.constData());
}

ProcessRun RunProcess(const QString& program, const QStringList& args, int timeoutMs) {
    ProcessRun r;
    QProcess p;
    p.start(program, args);
    r.Started = p.waitForStarted(5000);
    if (!r.Started) {
        r.Error = p.errorString();
        return r;
    }
    r.Finished = p.waitForFinished(timeoutMs);
    if (!r.Finished) {
        // A run past its limit is killed and given 5 s to go. Error gives the limit in whole
        // seconds, so 1500 ms reads as 1 s.
        p.kill();
        p.waitForFinished(5000);
        r.Error = QStringLiteral("did not finish within %1 s").arg(timeoutMs / 1000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.ExitCode = p.exitCode();
    }
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
}

bool WriteSparseTable(const QString& path, quint32 records) {
    // A 65-byte header, 2 bytes per record and one byte after them. For records = 3 the file is 65
    // + 6 + 1 = 72 bytes long.
    constexpr int headerLength = 32 + 32 + 1, recordLength = 2;
    QByteArray head(headerLength, '\0');
    head[0] = 0x03;
    head[1] = char(124); // 2024-01-02
    head[2] = 1;
    head[3] = 2;
    // The count goes in little-endian at bytes 4 to 7: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        head[4 + i] = char((records >> (8 * i)) & 0xFF);
    head[8] = char(headerLength);
    head[10] = char(recordLength);
    head[32] = 'A';
    head[32 + 11] = 'C';
    head[32 + 16] = 1;
    head[64] = 0x0D;
    const qint64 size = headerLength + qint64(records) * recordLength + 1;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Only the header is written. ftruncate extends the file to its full size without writing the
    // records, and pwrite puts the last byte at size - 1. The file is closed even when a step
    // failed.
    const bool ok = ::write(fd, head.constData(), size_t(head.size())) == head.size() &&
                    ::ftruncate(fd, off_t(size)) == 0 && ::pwrite(fd, "\x1A", 1, off_t(size - 1)) == 1;
    return ::close(fd) == 0 && ok;
}

ScopedMemoryLimit::ScopedMemoryLimit(qint64 headroom) {
    qint64 used = -1;
    for (const QByteArray& l : ReadAll(QStringLiteral("/proc/self/status")).split('\n'))
        if (l.startsWith("VmSize:")) used = l.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    rlimit old{};
    if (used < 0 || ::getrlimit(RLIMIT_AS, &old) != 0) return;
    rlimit lower = old;
    // Only the soft limit changes, and the hard limit is copied from old. A finite soft limit
    // already in force is never raised.
    lower.rlim_cur = rlim_t(used + headroom);
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < lower.rlim_cur) lower.rlim_cur = old.rlim_cur;
    FOldSoft = old.rlim_cur;
    FActive = ::setrlimit(RLIMIT_AS, &lower) == 0;
}

ScopedMemoryLimit::~ScopedMemoryLimit() {
    rlimit now{};
    if (!FActive || ::getrlimit(RLIMIT_AS, &now) != 0) return;
    now.rlim_cur = rlim_t(FOldSoft);
    ::setrlimit(RLIMIT_AS, &now);
}

bool ScopedMemoryLimit::AllocationsThrow() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

PtyPair::PtyPair() = default;
PtyPair::~PtyPair() {
    Stop();
    if (FTableSet) qunsetenv("KOVIN_COMPORT_TABLE");
}

bool PtyPair::Start() {
    Stop();
    QFile::remove(Near());
    QFile::remove(Far());
    const QStringList args = {"pty,raw,echo=0,link=" + Near(), "pty,raw,echo=0,link=" + Far()};
    if (!QProcess::startDetached("socat", args, QString(), &FPid)) return false;
    // Both links must appear within 5 s (scaled). On false, socat may still run with FPid set, and
    // the destructor's Stop then ends it.
    return WaitFor([this] { return QFile::exists(Near()) && QFile::exists(Far()); }, 5000);
}

bool PtyPair::StartAsCom(int n) {
    if (!Start()) return false;
    qputenv("KOVIN_COMPORT_TABLE", WriteTable(n).toLocal8Bit());
    FTableSet = true;
    return true;
}

void PtyPair::Stop() {
    if (FPid > 0) {
        ::kill(pid_t(FPid), SIGTERM);
        // Waits up to 3 s (scaled) for the process's /proc entry to disappear, then forgets the
        // pid whether or not it went.
        WaitFor([this] { return !QFile::exists(QString("/proc/%1/exe").arg(FPid)); }, 3000);
        FPid = 0;
    }
}

QString PtyPair::WriteTable(int n) const {
    const QString table = FDir.filePath("comports.ini");
    WriteAll(table, QString("[Ports]\r\nCOM%1=%2\r\n").arg(n).arg(Near()).toLocal8Bit());
    return table;
}

RawEnd::RawEnd(const QString& path) {
    FFd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
}

RawEnd::~RawEnd() {
    if (FFd >= 0) ::close(FFd);
}

void RawEnd::Send(const QByteArray& bytes) const {
    qsizetype done = 0;
    QElapsedTimer t;
    t.start();
    // A non-blocking write may take some of the bytes or none. The loop retries every 1 ms and
    // stops after 5 s, unscaled, even with bytes left.
    while (done < bytes.size() && t.elapsed() < 5000) {
        const ssize_t n = ::write(FFd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else
            QThread::msleep(1);
    }
}

QByteArray RawEnd::ReceiveUntil(const QByteArray& tail, int ms) const {
    QByteArray all;
    WaitFor(
        [&] {
            char buf[4096];
            const ssize_t n = ::read(FFd, buf, sizeof buf);
            if (n > 0) all.append(buf, n);
            // An empty tail never ends the wait, so Receive reads for the whole scaled time and
            // returns everything that came.
            return !tail.isEmpty() && all.endsWith(tail);
        },
        ms);
    return all;
}

QByteArray RawEnd::Receive(int ms) const {
    return ReceiveUntil(QByteArray(), ms);
}

} // namespace testutil
