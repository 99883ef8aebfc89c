#pragma once
// The chart of a measurement table on a canvas of W x H pixels: one value axis per
// named profile row at the left, the time grid with its labels, one curve per row, and
// the warning when the table mixes units. Fixed font and fixed colours, so a drawing
// is the same on every machine.
#include "acquisition/reports/ChartData.h"

#include <QList>
#include <QString>

class TDbfTable;
class TReportCanvas;

// The face and size of every text of the chart.
inline constexpr const char* ChartFontName = "Liberation Sans";
inline constexpr int ChartPixelsPerInch = 96;
// The face of axis captions too wide for their strip in the normal one.
inline constexpr const char* ChartNarrowFontName = "Liberation Sans Narrow";

// What a redraw leaves behind; filled as the drawing goes, so a redraw that fails
// leaves what it reached.
struct TChartState {
    int AxesWidth = 0;       // pixels of the value axes left of the plot, 30 each
    bool MixedUnits = false; // the records up to the page's end mix units
};

// Draws page Page (1 on) of time scale TimeIndex with the profile's Rows (at most
// eight are used) from Table, which is left at its end. Sets TimeDivisions and
// TimePerDivision. Errors of the engine (DbfError) reach the caller.
void DrawChart(TReportCanvas& Canvas, int W, int H, TDbfTable& Table, const QList<TChartRow>& Rows,
               int TimeIndex, int Page, bool German, TChartState& State);

// Text with its top at Y, right-aligned with a 2-pixel margin in a cell of Width
// pixels starting at X.
void TextOutRight(TReportCanvas& Canvas, int X, int Y, const QString& Text, int Width);

// Cuts the segment (X1, Y1)-(X2, Y2) to the rectangle Left..Right x Top..Bottom (edges
// included); false when no part of it lies inside. A curve that leaves its scale thus
// leaves the plot at the border with its true slope and comes back the same way.
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, double Left, double Top, double Right,
                 double Bottom);

// The warning of a chart whose table mixes units.
QString ChartMixedUnitsWarning(bool German);
