#include "acquisition/core/Settings.h"
#include "acquisition/core/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Module initialisation: the paths first, then the guard; nothing else exists yet.
    InitProgramPaths(QCoreApplication::applicationFilePath());
    CheckSingleInstance();
    app.setApplicationName(QStringLiteral("KOVIN"));
    app.setOrganizationName(QStringLiteral("HVL"));

    // The auto-created forms, in their fixed order, before the general settings.
    ReadSettings();

    const int rc = app.exec();
    ReleaseSingleInstance();
    return rc;
}
