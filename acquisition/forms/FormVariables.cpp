#include "acquisition/forms/FormVariables.h"

TFormMain* FormMain = nullptr;
TFormGlobal* FormGlobal = nullptr;
TFormPrint* FormPrint = nullptr;
TFormDialogs* FormDialogs = nullptr;
TFormEingang* FormEingang = nullptr;
TFormdaten* TableWindow = nullptr;
bool TableWindowOpen = false;
TFormDiagramm* DiagramWindow = nullptr;
bool DiagramWindowOpen = false;

void ResetFormVariables() {
    FormMain = nullptr;
    FormGlobal = nullptr;
    FormPrint = nullptr;
    FormDialogs = nullptr;
    FormEingang = nullptr;
    TableWindow = nullptr;
    TableWindowOpen = false;
    DiagramWindow = nullptr;
    DiagramWindowOpen = false;
}
