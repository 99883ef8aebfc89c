/*
 * Defines the one TFormVariables object and binds each global name as a reference to its member,
 * so a write through either name changes the same storage.
 */
#include "acquisition/forms/FormVariables.h"
#include "acquisition/forms/Formlang.h"

TFormVariables FormVariables;

TFormMain*& FormMain = FormVariables.FormMain;
TFormGlobal*& FormGlobal = FormVariables.FormGlobal;
TFormPrint*& FormPrint = FormVariables.FormPrint;
TFormMail*& FormMail = FormVariables.FormMail;
TFormDialogs*& FormDialogs = FormVariables.FormDialogs;
TFormEingang*& FormEingang = FormVariables.FormEingang;
TFormdaten*& TableWindow = FormVariables.TableWindow;
bool& TableWindowOpen = FormVariables.TableWindowOpen;
TFormAktuell*& FormAktuell = FormVariables.FormAktuell;
bool& LiveFormOpen = FormVariables.LiveFormOpen;
TFormProfile*& FormProfile = FormVariables.FormProfile;
TFormProfildialog*& FormProfildialog = FormVariables.FormProfildialog;
TFormDiagramm*& DiagramWindow = FormVariables.DiagramWindow;
bool& DiagramWindowOpen = FormVariables.DiagramWindowOpen;
TFormTCP*& FormTCP = FormVariables.FormTCP;
TFormlang*& Formlang = FormVariables.Formlang;
bool& CollectTexts = FormVariables.CollectTexts;
bool& LanguageLoaded = FormVariables.LanguageLoaded;
bool& EnglishLoaded = FormVariables.EnglishLoaded;

void ResetFormVariables() {
    // Assigning a value-initialised struct replaces every member's value. The references stay
    // bound, because they refer to the members of FormVariables itself.
    FormVariables = {};
}
