#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/forms/FormMail.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/FormPrint.h"
#include "acquisition/forms/FormProfildialog.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/FormTCP.h"
#include "acquisition/forms/MailAssistant.h"
#include "acquisition/forms/Report.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/InputState.h"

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
    new TFormMain;
    FormDongle = new TFormDongle(&app);
    new TFormGlobal(&app);
    FormMain->LinkToolImages();
    new TFormProfile(nullptr); // opens the profile table and lists its names
    new TFormPrint(nullptr);
    FormPrint->SetMailAssistant(MailAssistant);
    new TFormlang(nullptr);
    new TFormMail(nullptr);
    auto* profileDialog = new TFormProfildialog(nullptr); // never shown: each edit brings its own
    FormProfildialog = profileDialog;
    auto* dialogs = new TFormDialogs(nullptr); // each box then brings a form of its own
    FormDialogs = dialogs;
    TInputWindows input = CreateInputWindows(FormDongle);

    ReadSettings();

    FormMain->showMaximized();
    const int rc = app.exec();

    // The forms go, then the module shutdown.
    input = {};
    delete dialogs;
    delete profileDialog;
    delete FormMail;
    delete Formlang;
    delete FormPrint;
    delete FormProfile;
    delete FormMain;
    ReleaseSingleInstance();
    return rc;
}
