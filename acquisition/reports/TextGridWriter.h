#pragma once
// The text grid of a report sent as the plain text of a mail: the sheet mapped onto 100
// columns per 210 mm and 70 lines per 297 mm, each text cell laid over its grid line.
#include "acquisition/reports/ReportHooks.h"

class TTextGridWriter : public TTextCellWriter {
public:
    void WriteTextCell(TReportEngine& Report, int Mode, const QString& Text, double X, double Y,
                       double Width) override;

    // Grid column (from 1) of a horizontal position in mm.
    static int ColumnOf(double X);
};
