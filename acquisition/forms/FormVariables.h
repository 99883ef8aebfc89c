#pragma once
// The program's global form variables and window flags, in one place. Each form sets
// its variable when it is created and clears it when it goes.
class TFormDialogs;
class TFormDiagramm;
class TFormEingang;
class TFormGlobal;
class TFormMain;
class TFormPrint;
class TFormdaten;

extern TFormMain* FormMain;
extern TFormGlobal* FormGlobal;
extern TFormPrint* FormPrint;
extern TFormDialogs* FormDialogs;
extern TFormEingang* FormEingang;
// The one table window, and whether it is open.
extern TFormdaten* TableWindow;
extern bool TableWindowOpen;
// The one chart window, and whether it is open.
extern TFormDiagramm* DiagramWindow;
extern bool DiagramWindowOpen;

// Every variable and flag back to its start value (for tests and benchmarks; the forms
// themselves are not deleted).
void ResetFormVariables();
