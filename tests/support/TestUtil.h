#pragma once
// Small helpers the test binaries share: a place for files, a way to answer the
// modal boxes the code under test opens, and waiting on the event loop.
#include <functional>
#include <memory>
#include <ostream>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class QFileDialog;
class QWidget;

namespace testutil {

// Runs `handler` on the next modal widget that opens (polled on the event loop);
// gives up after `timeoutMs`. Returns the text the widget showed, for checks.
struct ModalAnswer {
    QString Title;
    QString Text;
    bool Seen = false;
    QStringList ButtonTexts;
};
std::shared_ptr<ModalAnswer> AnswerNextModal(std::function<void(QWidget*)> handler, int timeoutMs = 5000);
// Drops every answer still waiting (the shared main does it after each test).
void CancelModalAnswers();
// Clicks the button of the next modal whose text (ampersands included) is `buttonText`.
std::shared_ptr<ModalAnswer> ClickInNextModal(const QString& buttonText, int timeoutMs = 5000);

// Answers the next file dialog as a user does: once the dialog has loaded its folder,
// `path` goes into the name field and the dialog is accepted. `inspect` sees the dialog
// first (its filters, its suffix), `then` runs once it is closed.
std::shared_ptr<ModalAnswer> AnswerFileDialog(const QString& path,
                                              std::function<void(QFileDialog*)> inspect = {},
                                              std::function<void()> then = {}, int timeoutMs = 5000);

// Spins the event loop until `done` or the time is up; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
void Spin(int ms);

// Switches the C library's whole locale, as a desktop session does, for one scope;
// Active() is false when the system lacks that locale.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Active() const { return FActive; }

private:
    QByteArray FOld;
    bool FActive = false;
};
// The German desktop locale the suite runs under besides C.
inline constexpr const char* GermanLocale = "de_DE.UTF-8";

// A child process run to its end: one still running when the time is up is killed
// and counts as not finished.
struct ProcessRun {
    bool Started = false;
    bool Finished = false;
    int ExitCode = -1; // -1 as well when it crashed or was killed
    QByteArray Out;
    QByteArray Err;
    QString Error; // why it did not start or finish
};
ProcessRun RunProcess(const QString& program, const QStringList& args, int timeoutMs);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);

// A DBF table of one text field of width 1 (2-byte records) whose header counts
// `records`, written without the engine as a sparse file exactly that long: every
// record is zero bytes the disk does not hold. False when it cannot be written.
bool WriteSparseTable(const QString& path, quint32 records);

// Holds the address space of this process to what it uses now plus `headroom` bytes
// for one scope, so that an allocation beyond fails (std::bad_alloc) instead of taking
// the machine's memory. The address sanitizer ends a process whose allocation fails
// instead of throwing: AllocationsThrow() says whether this build throws.
class ScopedMemoryLimit {
public:
    explicit ScopedMemoryLimit(qint64 headroom);
    ~ScopedMemoryLimit();
    ScopedMemoryLimit(const ScopedMemoryLimit&) = delete;
    ScopedMemoryLimit& operator=(const ScopedMemoryLimit&) = delete;
    bool Active() const { return FActive; }
    static bool AllocationsThrow();

private:
    unsigned long long FOldSoft = 0;
    bool FActive = false;
};

// A pair of connected pseudo terminals made by socat, reached through two links
// in a folder of the test's own. Stop() closes both ends, as an unplugged cable does.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    bool Start();
    // Starts the pair with Near() listed as COM`n` in a port table of its own, which the
    // program reads through KOVIN_COMPORT_TABLE for as long as the pair exists (a pair
    // stopped and started again keeps its table).
    bool StartAsCom(int n);
    void Stop();
    QString Near() const { return FDir.filePath("kovin-port"); }   // the program's side
    QString Far() const { return FDir.filePath("analyser-port"); } // the analyser's side
    // A COM port table file mapping COM`n` to Near().
    QString WriteTable(int n) const;

private:
    QTemporaryDir FDir;
    qint64 FPid = 0;
    bool FTableSet = false;
};

// The analyser's end of a PtyPair, opened raw and without blocking.
class RawEnd {
public:
    explicit RawEnd(const QString& path);
    ~RawEnd();
    RawEnd(const RawEnd&) = delete;
    RawEnd& operator=(const RawEnd&) = delete;
    bool IsOpen() const { return FFd >= 0; }
    // Writes every byte, however the terminal takes them.
    void Send(const QByteArray& bytes) const;
    // Everything that arrives within `ms`.
    QByteArray Receive(int ms) const;
    // What arrives until it ends with `tail`, or the time is up.
    QByteArray ReceiveUntil(const QByteArray& tail, int ms = 3000) const;

private:
    int FFd = -1;
};

} // namespace testutil
