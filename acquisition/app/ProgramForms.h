#pragma once
// The program's auto-created forms, made and wired in one place in their fixed order
// and freed in the reverse order. main builds them through CreateProgramForms, and so
// does every test that needs the whole program.
#include "acquisition/app/Startup.h"

#include <memory>

class TFormDialogs;
class TFormDongle;
class TFormGlobal;
class TFormlang;
class TFormMail;
class TFormMain;
class TFormPrint;
class TFormProfildialog;
class TFormProfile;

struct TProgramForms {
    TProgramForms() = default;
    // Frees the forms in the reverse order of their creation, each global variable
    // cleared before its form goes.
    ~TProgramForms();
    TProgramForms(const TProgramForms&) = delete;
    TProgramForms& operator=(const TProgramForms&) = delete;

    std::unique_ptr<TFormMain> Main;
    std::unique_ptr<TFormDongle> Dongle;
    std::unique_ptr<TFormGlobal> Global;
    std::unique_ptr<TFormProfile> Profile;
    std::unique_ptr<TFormPrint> Print;
    std::unique_ptr<TFormlang> Lang;
    std::unique_ptr<TFormMail> Mail;
    std::unique_ptr<TFormProfildialog> ProfileDialog;
    std::unique_ptr<TFormDialogs> Dialogs;
    // The analyser input with the input window and the bridge console.
    TInputWindows Input;
};

// Creates the forms in the program's order, each global form variable set as soon as
// its form exists, and wires them: the main window's buttons to the shared pictures,
// the report window to the mail assistant, the input side to the adapter. Needs the
// program paths; the general settings are read afterwards.
std::unique_ptr<TProgramForms> CreateProgramForms();
