#include "acquisition/app/ProgramForms.h"
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormMain.h"

#include "acquisition/forms/KovinApplication.h"

#include <QApplication>

int main(int argc, char** argv) {
    TKovinApplication app(argc, argv);
    // Module initialisation: the paths first, then the guard; nothing else exists yet.
    InitProgramPaths(QCoreApplication::applicationFilePath());
    CheckSingleInstance();
    app.setApplicationName(QStringLiteral("KOVIN"));
    app.setOrganizationName(QStringLiteral("HVL"));
    InstallQtTranslations(); // the program speaks German until a language file says otherwise
    const std::jthread fonts = FillFontDatabase();

    // The auto-created forms, in their fixed order, before the general settings.
    std::unique_ptr<TProgramForms> forms = CreateProgramForms();

    ReadSettings();

    FormMain->showMaximized();
    const int rc = app.exec();

    // The forms go, then the module shutdown.
    forms.reset();
    ReleaseSingleInstance();
    return rc;
}
