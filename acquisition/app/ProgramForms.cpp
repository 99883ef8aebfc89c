#include "acquisition/app/ProgramForms.h"

#include "acquisition/app/Startup.h"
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
#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/MailAssistant.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/InputLink.h"
#include "acquisition/link/InputState.h"

namespace {

// The variable goes first: a form's children, destroyed after its own destructor,
// must not reach it through the variable.
template <class Form> void release(std::unique_ptr<Form>& form, Form*& variable) {
    variable = nullptr;
    form.reset();
}

} // namespace

std::unique_ptr<TProgramForms> CreateProgramForms() {
    auto f = std::make_unique<TProgramForms>();
    f->Main = std::make_unique<TFormMain>();
    FormMain = f->Main.get();
    f->Dongle = std::make_unique<TFormDongle>();
    FormDongle = f->Dongle.get();
    f->Global = std::make_unique<TFormGlobal>();
    FormGlobal = f->Global.get();
    FormMain->LinkToolImages();
    f->Profile = std::make_unique<TFormProfile>(); // opens the profile table and lists its names
    FormProfile = f->Profile.get();
    f->Print = std::make_unique<TFormPrint>();
    FormPrint = f->Print.get();
    FormPrint->SetMailAssistant(MailAssistant);
    f->Lang = std::make_unique<TFormlang>();
    Formlang = f->Lang.get();
    f->Mail = std::make_unique<TFormMail>(); // never used for mailing: each mail brings its own
    FormMail = f->Mail.get();
    f->ProfileDialog = std::make_unique<TFormProfildialog>(); // never shown: each edit brings its own
    FormProfildialog = f->ProfileDialog.get();
    f->Dialogs = std::make_unique<TFormDialogs>(); // each box then brings a form of its own
    FormDialogs = f->Dialogs.get();
    f->Input = CreateInputWindows(FormDongle);
    return f;
}

TProgramForms::~TProgramForms() {
    FormTCP = nullptr;
    FormEingang = nullptr;
    InputLink = nullptr;
    Input = {};
    release(Dialogs, FormDialogs);
    release(ProfileDialog, FormProfildialog);
    release(Mail, FormMail);
    release(Lang, Formlang);
    release(Print, FormPrint);
    release(Profile, FormProfile);
    release(Global, FormGlobal);
    release(Dongle, FormDongle);
    release(Main, FormMain);
}
