#include "acquisition/app/Startup.h"

#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormTCP.h"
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

TInputWindows CreateInputWindows(TFormDongle* dongle) {
    TInputWindows w;
    w.Input = new TFormEingang(dongle);
    w.Console = new TFormTCP;
    w.Input->Pump.SetBridge(&w.Console->Client);
    w.Console->Input = &w.Input->Pump;
    return w;
}

std::jthread FillFontDatabase() {
    return std::jthread([] { QFontDatabase::families(); });
}
