#include "acquisition/reports/ChartPrint.h"

#include "acquisition/reports/ChartDrawing.h"
#include "acquisition/reports/ChartRecordReader.h"
#include "common/Helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The plot: from the axes to 260 mm across, from 30 to 130 mm down.
constexpr double PlotRight = 260;
constexpr double PlotTop = 30;
constexpr double PlotBottom = 130;

// A length in tenths of a millimetre, four characters wide.
QString F4(double V) {
    return FloatToStrDec(4, 0, V * 10);
}

QString C9(TColor C) {
    return IntToStrWidth(C, 9);
}

QString xy(const char* Code, double X, double Y) {
    return QLatin1String(Code) + F4(X) + F4(Y);
}

void axisLines(QStringList& L, const TChartRow& Row, double& A) {
    const double to = ChartScaleTop(Row.Bis);
    const double step = (to - Row.Von) / 10;
    L << QStringLiteral("ZE008   Arial") << QStringLiteral("LW005 ") + C9(Row.Farbe);
    if (Row.Bezeichnung.isEmpty()) return;
    const int decimals = AxisDecimals(to);
    double y = PlotBottom;
    double v = Row.Von;
    for (int i = 0; i < 11; ++i) {
        L << xy("XY", A, y) << QStringLiteral("LH010") << xy("XY", A, y - 4)
          << QStringLiteral("TR010") + FloatToStrDec(0, decimals, v);
        v += step;
        y -= 10;
    }
    L << xy("XY", A, 18) << QStringLiteral("TR010") + Row.Bezeichnung << xy("XY", A, 22)
      << QStringLiteral("TR010") + Row.Einheit;
    A += 10;
}

void gridLines(QStringList& L, double A, int Page, const QString& Unit) {
    L << QStringLiteral("LW002 ") + C9(clSilver);
    const double d = (PlotRight - A) / TimeDivisions;
    for (double x = A; x <= 262; x += d)
        L << xy("XY", x, PlotTop) << QStringLiteral("LV100");
    double y = PlotTop;
    for (int i = 0; i < 11; ++i) {
        L << xy("XY", A, y) << QStringLiteral("LH") + FloatToStrDec(0, 3, PlotRight - A);
        y += 10;
    }
    L << QStringLiteral("LW001") << QStringLiteral("ZE008   Arial");
    double t = double(Page - 1) * TimeDivisions * TimePerDivision;
    const int decimals = TimePerDivision >= 1 ? 0 : 1;
    for (double x = A; x <= 262; x += d) {
        L << xy("XY", x, 131) << QStringLiteral("T+") + FloatToStrDec(0, decimals, t);
        t += TimePerDivision;
    }
    L << xy("XY", 250, 137) << QStringLiteral("T+") + Unit;
}

void curveLines(QStringList& L, TDbfTable& Table, const TChartRow& Row, double A, double S,
                int SecondsPerDivision) {
    const double from = Row.Von;
    const double span = ChartScaleTop(Row.Bis) - from;
    L << QStringLiteral("LW005 ") + C9(Row.Farbe);
    TChartRecordReader reader(Table, {Row}, TChartRecordReader::TQaRule::WhenPresent);
    const double perSecond = (PlotRight - A) / (double(TimeDivisions) * SecondsPerDivision);
    // Far values are held to a range that converts safely; their segments are cut at
    // the plot's border anyway.
    auto guarded = [](double V) { return std::isnan(V) ? 0.0 : std::clamp(V, -1e9, 1e9); };
    double x = 0;
    bool first = true;
    bool have = false;   // a previous point exists
    bool joined = false; // the pen stands at the previous point
    double lastX = 0, lastY = 0;
    while (!reader.Eof() && x - S + A < PlotRight) {
        const double step = reader.Dauer() * perSecond;
        // One millimetre of resolution; a value outside the scale lies outside the plot.
        const double fraction = span != 0 ? (reader.Value(0) - from) / span : 0.0;
        const double y = PlotBottom - std::nearbyint(guarded(fraction * 100));
        if (!first) x += step;
        first = false;
        if (x >= S - 1) {
            const double px = guarded(x - S + A);
            if (!have) {
                if (y >= PlotTop && y <= PlotBottom && px <= PlotRight) {
                    L << xy("XY", px, y);
                    joined = true;
                }
            } else {
                // Left of the plot only the points just before the page start come, so
                // the left side needs no cut. Past the right edge (the last point) the
                // segment ends at the edge.
                double x1 = lastX, y1 = lastY, x2 = px, y2 = y;
                const bool point = x1 == x2 && y1 == y2;
                const bool inside = ClipSegment(x1, y1, x2, y2, -1e9, PlotTop, PlotRight, PlotBottom);
                // A segment that only touches the border from outside prints nothing.
                if (inside && (point || x1 != x2 || y1 != y2)) {
                    const bool cutStart = x1 != lastX || y1 != lastY;
                    if (!joined || cutStart) L << xy("XY", x1, y1);
                    L << xy("LL", x2, y2);
                    joined = x2 == px && y2 == y;
                } else {
                    joined = false;
                }
            }
            have = true;
            lastX = px;
            lastY = y;
        }
        reader.Next();
    }
}

} // namespace

QStringList ChartPrintLines(TDbfTable& Table, const QList<TChartRow>& AllRows, int TimeIndex, int Page,
                            const QString& TableName, bool MixedUnits) {
    const QList<TChartRow> rows = AllRows.mid(0, ChartSlots);
    QStringList L;
    L << QStringLiteral("ORL") << QStringLiteral("YY") + IntToStrWidth(int(PlotTop) - 20, 3)
      << QStringLiteral("ZE012   Arial") << QStringLiteral("T+") + TableName;
    // Only in German, whatever the language setting.
    if (MixedUnits)
        L << QStringLiteral("ZE012b  ")
          << QStringLiteral("T+     ACHTUNG : In der Datei befinden sich ppm und mg - Konzentrationen");

    const TTimeScale scale = ChartTimeScale(TimeIndex);
    TimeDivisions = scale.Divisions;
    TimePerDivision = scale.PerDivision;

    double a = 0;
    for (const TChartRow& row : rows)
        axisLines(L, row, a);
    gridLines(L, a, Page, ChartTimeUnit(TimeIndex));
    const double pageStart = double(Page - 1) * (PlotRight - a);
    for (const TChartRow& row : rows)
        curveLines(L, Table, row, a, pageStart, scale.SecondsPerDivision);
    return L;
}
