#pragma once
// What the chart on the screen and its printout share: the time scales, the rows of a
// diagram profile as the chart uses them, the axis decimals, the rounding, and the
// time scale last used (read by the printout).
#include "acquisition/reports/ReportEngine.h"

#include <QList>
#include <QString>

class TDbfTable;

// One entry of the time-scale list: divisions across the plot, the time of one
// division in the scale's unit (minutes for the first three, hours after), and the
// seconds of one division.
struct TTimeScale {
    int Divisions;
    double PerDivision;
    int SecondsPerDivision;
};

inline constexpr int TimeScaleCount = 7;
// By the index of the time-scale list; an index outside it gives entry 0.
TTimeScale ChartTimeScale(int Index);
// "min" for the first three entries, "Std" for the others.
QString ChartTimeUnit(int Index);

// The scale last drawn or printed, with its start values; ResetChartState() assigns a
// fresh one. The names below refer to its members.
struct TTimeScaleState {
    int TimeDivisions = 60;
    double TimePerDivision = 1.0;
};
extern TTimeScaleState TimeScaleState;
extern int& TimeDivisions;
extern double& TimePerDivision;
void ResetChartState();

// One profile row as the chart draws it.
struct TChartRow {
    int Messwert = 0;
    QString Bezeichnung;
    QString Einheit;
    TColor Farbe = 0;
    double Von = 0;
    double Bis = 0;
};

// The chart uses at most this many rows of a profile.
inline constexpr int ChartSlots = 8;

// The first eight rows of the profile table as it stands (range and order set by the
// caller), read from the file afresh. Errors of the engine (DbfError) reach the caller.
QList<TChartRow> ReadChartRows(TDbfTable& Profile);

// Decimals of the axis labels from the scale's upper end.
int AxisDecimals(double To);

// The upper end of a scale as the chart uses it: below 0.000001 it becomes 1.
double ChartScaleTop(double Bis);

// v rounded to the nearest integer, halves to the even neighbour, limited to
// Lo..Hi (NaN gives Lo), so that no value, however wild, converts out of range.
int RoundClamped(double V, int Lo, int Hi);

// The measurement table's field for a profile row's Messwert (1 to 13); "" for none.
QString ChartFieldName(int Messwert);

// The fixed colours of the chart.
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
