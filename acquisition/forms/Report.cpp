#include "acquisition/forms/Report.h"

#include "acquisition/forms/FormPrint.h"

namespace {
// The start-up creates the window before any producer runs; a producer called without
// it (a test, a tool) still gets a window rather than losing its report.
TFormPrint& reportWindow() {
    if (!FormPrint) new TFormPrint(nullptr);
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
