#pragma once
// The printout of the chart page on the screen as report command lines, on a
// landscape A4 page in millimetres: the file name, the value axes, the time grid with
// its labels and unit, and one curve per profile row.
#include "acquisition/reports/ChartData.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDbfTable;

// The lines of page Page (1 on) of time scale TimeIndex with the profile's Rows (at
// most eight are used) from Table, which is left at its end; MixedUnits adds the
// warning below the title. Sets TimeDivisions and TimePerDivision. Errors of the
// engine (DbfError) reach the caller.
QStringList ChartPrintLines(TDbfTable& Table, const QList<TChartRow>& Rows, int TimeIndex, int Page,
                            const QString& TableName, bool MixedUnits);
