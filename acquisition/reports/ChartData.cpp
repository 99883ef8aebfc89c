/*
 * Supplies the chart's fixed time scales, resets the shared time-scale state, and reads up to
 * ChartSlots chart rows from a profile table. It also holds small helpers for axis decimals, scale
 * tops, clamped rounding and Messwert field names. ChartTimeScale and ChartTimeUnit share one
 * index.
 */
#include "acquisition/reports/ChartData.h"

#include "platform/dbf/DbfTable.h"

#include <cmath>

namespace {

constexpr TTimeScale TimeScales[TimeScaleCount] = {
    {20, 0.25, 15},  {15, 2, 120},    {20, 3, 180},  {20, 0.1, 360},
    {10, 0.5, 1800}, {20, 0.5, 1800}, {24, 1, 3600},
};

} // namespace

TTimeScaleState TimeScaleState;
int& TimeDivisions = TimeScaleState.TimeDivisions;
double& TimePerDivision = TimeScaleState.TimePerDivision;

void ResetChartState() {
    TimeScaleState = {};
}

TTimeScale ChartTimeScale(int Index) {
    // An index outside the table falls back to scale 0, so -1 gives the first entry.
    if (Index < 0 || Index >= TimeScaleCount) Index = 0;
    return TimeScales[Index];
}

QString ChartTimeUnit(int Index) {
    if (Index < 0 || Index >= TimeScaleCount) Index = 0;
    // Indexes 0 to 2 are in minutes and the rest are in hours.
    return Index <= 2 ? QStringLiteral("min") : QStringLiteral("Std");
}

QList<TChartRow> ReadChartRows(TDbfTable& Profile) {
    QList<TChartRow> rows;
    TDbfField& messwert = Profile.FieldByName(QStringLiteral("Messwert"));
    TDbfField& bezeichnung = Profile.FieldByName(QStringLiteral("Bezeichnung"));
    TDbfField& einheit = Profile.FieldByName(QStringLiteral("Einheit"));
    TDbfField& farbe = Profile.FieldByName(QStringLiteral("Farbe"));
    TDbfField& von = Profile.FieldByName(QStringLiteral("Von"));
    TDbfField& bis = Profile.FieldByName(QStringLiteral("Bis"));
    // Rows beyond ChartSlots are ignored. The field references fetched above read the current
    // record on each pass.
    for (Profile.First(); !Profile.Eof() && rows.size() < ChartSlots; Profile.Next()) {
        TChartRow r;
        r.Messwert = messwert.AsInteger();
        r.Bezeichnung = bezeichnung.AsString();
        r.Einheit = einheit.AsString();
        r.Farbe = farbe.AsInteger();
        r.Von = von.AsFloat();
        r.Bis = bis.AsFloat();
        rows << r;
    }
    return rows;
}

int AxisDecimals(double To) {
    // For example, 1000 gives 0 decimals, 250 gives 1 and 9.9 gives 3.
    if (To >= 1000) return 0;
    if (To >= 100) return 1;
    if (To >= 10) return 2;
    return 3;
}

double ChartScaleTop(double Bis) {
    // A zero or negative Bis gives 1.0, so the scale never spans zero.
    return Bis < 0.000001 ? 1.0 : Bis;
}

int RoundClamped(double V, int Lo, int Hi) {
    // NaN clamps to Lo. Under default rounding, 2.5 becomes 2.
    if (std::isnan(V) || V <= Lo) return Lo;
    if (V >= Hi) return Hi;
    return int(std::nearbyint(V));
}

QString ChartFieldName(int Messwert) {
    static const char* const names[] = {"",    "O2", "CO2", "CO",     "NO",  "NO2", "NOX",
                                        "SO2", "TL", "TG",  "LAMBDA", "ETA", "P",   "QA"};
    // Codes 0 and above 13 give an empty name.
    if (Messwert < 1 || Messwert > 13) return QString();
    return QString::fromLatin1(names[Messwert]);
}
