#pragma once
// The program's global form variables and window flags, in one place. Each form sets
// its variable when it is created and clears it when it goes.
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

extern TFormMain* FormMain;
extern TFormGlobal* FormGlobal;
extern TFormPrint* FormPrint;
// The mail form: the start-up instance, or the one of the mail being sent.
extern TFormMail* FormMail;
extern TFormDialogs* FormDialogs;
extern TFormEingang* FormEingang;
// The one table window, and whether it is open.
extern TFormdaten* TableWindow;
extern bool TableWindowOpen;
// The one live value window, and whether it exists.
extern TFormAktuell* FormAktuell;
extern bool LiveFormOpen;
// The profile manager, and the entry dialog of the running edit.
extern TFormProfile* FormProfile;
extern TFormProfildialog* FormProfildialog;
// The one chart window, and whether it is open.
extern TFormDiagramm* DiagramWindow;
extern bool DiagramWindowOpen;
// The bridge console, which holds the bridge client.
extern TFormTCP* FormTCP;
// The language manager and editor.
extern TFormlang* Formlang;

// Every variable and flag back to its start value (for tests and benchmarks; the forms
// themselves are not deleted).
void ResetFormVariables();
