#include "acquisition/app/Startup.h"

#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormTCP.h"
#include "acquisition/link/InputLink.h"
#include "acquisition/link/InputState.h"
#include "platform/InstanceGuard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
InstanceLock GuardLock;
QString GuardLocale;
} // namespace

QString AlreadyRunningText(const QString& localeText) {
    if (localeText == QLatin1String("00000407"))
        return QStringLiteral("Programm läuft schon auf diesem Arbeitsplatz!");
    if (localeText == QLatin1String("00000409")) return QStringLiteral("Program is already running!");
    if (localeText == QLatin1String("00000410")) return QStringLiteral("Programma già che funziona!");
    if (localeText == QLatin1String("0000041D")) return QStringLiteral("Program is already running!");
    return QStringLiteral("Program already running!");
}

void CheckSingleInstance() {
    GuardLocale = WindowsLocaleText();
    const QString exeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (GuardLock.Acquire(exeName)) return;
    const QString text = AlreadyRunningText(GuardLocale);
    // Also on the terminal, for a start without a desktop to show the box on.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Information, QStringLiteral("KOVIN"), text, QMessageBox::Ok);
    // Lets a supervising script (and the tests) run a second copy without a person at the screen.
    bool ok = false;
    const int timeout = qEnvironmentVariableIntValue("KOVIN_GUARD_BOX_TIMEOUT_MS", &ok);
    if (ok && timeout > 0) QTimer::singleShot(timeout, &box, &QMessageBox::accept);
    box.exec();
    // At once, as the guard must: no static of the half-started program is torn down.
    std::fflush(nullptr);
    ::_exit(0);
}

void ReleaseSingleInstance() {
    GuardLock.Release();
}

TInputWindows::TInputWindows() = default;
TInputWindows::TInputWindows(TInputWindows&&) noexcept = default;
TInputWindows& TInputWindows::operator=(TInputWindows&& other) noexcept {
    if (this == &other) return *this;
    // The windows go first: they show the input.
    Console.reset();
    Input.reset();
    Link = std::move(other.Link);
    Input = std::move(other.Input);
    Console = std::move(other.Console);
    return *this;
}

TInputWindows::~TInputWindows() {
    Console.reset();
    Input.reset();
}

TInputWindows CreateInputWindows(TFormDongle* dongle) {
    TInputWindows w;
    w.Link = std::make_unique<TInputLink>(dongle);
    InputLink = w.Link.get();
    w.Input = std::make_unique<TFormEingang>(*w.Link);
    FormEingang = w.Input.get();
    w.Console = std::make_unique<TFormTCP>(*w.Link);
    FormTCP = w.Console.get();
    return w;
}

std::jthread FillFontDatabase() {
    return std::jthread([] { QFontDatabase::families(); });
}
