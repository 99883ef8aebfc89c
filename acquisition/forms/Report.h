#pragma once
// The report interface of the producers (table printout, chart printout): start a
// report, hand over its command lines one by one, end it. The report window FormPrint
// owns every line handed over.
#include "acquisition/forms/FormVariables.h"
#include <QString>

void ResetReport();
void AddPrintCommand(const QString& Line);
void ShowReport();
