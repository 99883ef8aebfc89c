#include "acquisition/forms/Report.h"

#include "acquisition/forms/FormPrint.h"

namespace {
// The report window is made at the start-up, wired to the mail layer, before any
// producer can run. A call without it is a fault of the caller: a window made here
// would mail nothing.
TFormPrint& reportWindow() {
    if (!FormPrint) qFatal("The report interface was called before the report window exists");
    return *FormPrint;
}
} // namespace

void ResetReport() {
    reportWindow().ResetReport();
}

void AddPrintCommand(const QString& Line) {
    reportWindow().Engine.AddCommand(Line);
}

void ShowReport() {
    reportWindow().ShowReport();
}
