#pragma once
// The program's global form variables and window flags, in one place. The start-up sets
// the variables of the forms it makes and clears them as it frees them; the table,
// chart and live value windows, the boxes, the mail form and the profile entry dialog
// set theirs while they exist.
class TFormDialogs;
class TFormDiagramm;
class TFormEingang;
class TFormGlobal;
class TFormAktuell;
class TFormMail;
class TFormMain;
class TFormPrint;
class TFormdaten;
class TFormProfile;
class TFormProfildialog;
class TFormTCP;
class TFormlang;

// Every variable with its start value; a fresh start within one process assigns a new one.
struct TFormVariables {
    TFormMain* FormMain = nullptr;
    TFormGlobal* FormGlobal = nullptr;
    TFormPrint* FormPrint = nullptr;
    // The mail form: the start-up instance, or the one of the mail being sent.
    TFormMail* FormMail = nullptr;
    TFormDialogs* FormDialogs = nullptr;
    TFormEingang* FormEingang = nullptr;
    // The one table window, and whether it is open.
    TFormdaten* TableWindow = nullptr;
    bool TableWindowOpen = false;
    // The one live value window, and whether it exists.
    TFormAktuell* FormAktuell = nullptr;
    bool LiveFormOpen = false;
    // The profile manager, and the entry dialog of the running edit.
    TFormProfile* FormProfile = nullptr;
    TFormProfildialog* FormProfildialog = nullptr;
    // The one chart window, and whether it is open.
    TFormDiagramm* DiagramWindow = nullptr;
    bool DiagramWindowOpen = false;
    // The bridge console, which holds the bridge client.
    TFormTCP* FormTCP = nullptr;
    // The language manager and editor.
    TFormlang* Formlang = nullptr;
    // Set by "-CL": the collector runs at every translation; never cleared by the program.
    bool CollectTexts = false;
    // The first translation has read the language settings.
    bool LanguageLoaded = false;
    // The language file in use is the English one.
    bool EnglishLoaded = false;
};
extern TFormVariables FormVariables;

// Each variable by its own name.
extern TFormMain*& FormMain;
extern TFormGlobal*& FormGlobal;
extern TFormPrint*& FormPrint;
extern TFormMail*& FormMail;
extern TFormDialogs*& FormDialogs;
extern TFormEingang*& FormEingang;
extern TFormdaten*& TableWindow;
extern bool& TableWindowOpen;
extern TFormAktuell*& FormAktuell;
extern bool& LiveFormOpen;
extern TFormProfile*& FormProfile;
extern TFormProfildialog*& FormProfildialog;
extern TFormDiagramm*& DiagramWindow;
extern bool& DiagramWindowOpen;
extern TFormTCP*& FormTCP;
extern TFormlang*& Formlang;

// Every variable and flag back to its start value (for tests and benchmarks; the forms
// themselves are not deleted).
void ResetFormVariables();
