#include "acquisition/forms/FormVariables.h"

TFormMain* FormMain = nullptr;
TFormGlobal* FormGlobal = nullptr;
TFormPrint* FormPrint = nullptr;
TFormMail* FormMail = nullptr;
TFormDialogs* FormDialogs = nullptr;
TFormEingang* FormEingang = nullptr;
TFormdaten* TableWindow = nullptr;
bool TableWindowOpen = false;

void ResetFormVariables() {
    FormMain = nullptr;
    FormGlobal = nullptr;
    FormPrint = nullptr;
    FormMail = nullptr;
    FormDialogs = nullptr;
    FormEingang = nullptr;
    TableWindow = nullptr;
    TableWindowOpen = false;
}
