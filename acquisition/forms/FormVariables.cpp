#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/Formlang.h"

TFormMain* FormMain = nullptr;
TFormGlobal* FormGlobal = nullptr;
TFormPrint* FormPrint = nullptr;
TFormMail* FormMail = nullptr;
TFormDialogs* FormDialogs = nullptr;
TFormEingang* FormEingang = nullptr;
TFormdaten* TableWindow = nullptr;
bool TableWindowOpen = false;
TFormAktuell* FormAktuell = nullptr;
bool LiveFormOpen = false;
TFormProfile* FormProfile = nullptr;
TFormProfildialog* FormProfildialog = nullptr;
TFormDiagramm* DiagramWindow = nullptr;
bool DiagramWindowOpen = false;
TFormTCP* FormTCP = nullptr;
TFormlang* Formlang = nullptr;

void ResetFormVariables() {
    FormMain = nullptr;
    FormGlobal = nullptr;
    FormPrint = nullptr;
    FormMail = nullptr;
    FormDialogs = nullptr;
    FormEingang = nullptr;
    TableWindow = nullptr;
    TableWindowOpen = false;
    FormAktuell = nullptr;
    LiveFormOpen = false;
    FormProfile = nullptr;
    FormProfildialog = nullptr;
    DiagramWindow = nullptr;
    DiagramWindowOpen = false;
    FormTCP = nullptr;
    Formlang = nullptr;
    CollectTexts = false;
    LanguageLoaded = false;
    EnglishLoaded = false;
}
