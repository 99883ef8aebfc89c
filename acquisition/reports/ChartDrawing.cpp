#include "acquisition/reports/ChartDrawing.h"

#include "acquisition/reports/ChartRecordReader.h"
#include "acquisition/reports/ReportCanvas.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int AxisStrip = 30;

void chartFont(TReportCanvas& Canvas, int SizePt) {
    Canvas.SetFont(QString::fromLatin1(ChartFontName), SizePt, ChartPixelsPerInch, {});
}

// An axis caption right-aligned in its strip, in a narrower face or a smaller size when
// the 8 pt text is wider than the strip, so that it never runs into the caption of the
// axis beside it ("CO" and "TGAS" would read "COTGAS"). Whatever still does not fit is
// cut at the strip's edges.
void captionOut(TReportCanvas& Canvas, int X, int Y, const QString& Text) {
    constexpr int Room = AxisStrip - 4; // the 2-pixel margin on each side
    struct Face {
        const char* Name;
        int SizePt;
    };
    static const Face faces[] = {
        {ChartFontName, 8}, {ChartNarrowFontName, 8}, {ChartNarrowFontName, 7}, {ChartNarrowFontName, 6}};
    for (const Face& f : faces) {
        Canvas.SetFont(QString::fromLatin1(f.Name), f.SizePt, ChartPixelsPerInch, {});
        if (Canvas.TextWidth(Text) <= Room) {
            TextOutRight(Canvas, X, Y, Text, AxisStrip);
            return;
        }
    }
    Canvas.TextRect(QRect(X + 2, Y, Room, 14), X + 2, Y, Text);
}

void drawAxis(TReportCanvas& Canvas, int H, const TChartRow& Row, TChartState& State) {
    const double to = ChartScaleTop(Row.Bis);
    double step = (to - Row.Von) / 10;
    double pixelStep = (H - 40) / 10.0;
    if (pixelStep < 15) {
        step *= 2;
        pixelStep *= 2;
    }
    const int a = State.AxesWidth;
    Canvas.SetPen(1, false, clBtnFace);
    Canvas.SetBrushColor(clBtnFace);
    Canvas.Rectangle(a, 0, a + AxisStrip, H);
    // A row without a name draws its curve but leaves its strip to the next axis.
    if (Row.Bezeichnung.isEmpty()) return;
    const int decimals = AxisDecimals(to);
    double y = H - 20;
    double v = Row.Von;
    for (int i = 0; i < 10; ++i) {
        Canvas.SetPen(1, false, Row.Farbe);
        Canvas.SetBrushColor(clBtnFace);
        chartFont(Canvas, 8);
        const int ry = RoundClamped(y, -1000000, 1000000);
        TextOutRight(Canvas, a, ry - 14, FloatToStrDec(0, decimals, v), AxisStrip);
        Canvas.DrawLine(a, ry, a + AxisStrip, ry);
        v += step;
        y -= pixelStep;
        if (y < 34) break;
    }
    captionOut(Canvas, a, 0, Row.Bezeichnung);
    captionOut(Canvas, a, 14, Row.Einheit);
    State.AxesWidth += AxisStrip;
}

void drawGrid(TReportCanvas& Canvas, int W, int H, int A, int Page) {
    Canvas.SetPen(1, false, clBlack);
    Canvas.SetBrushColor(clWhite);
    Canvas.Rectangle(A, 20, W, H - 19);
    Canvas.SetPen(1, false, clBtnFace);
    Canvas.SetBrushColor(clBtnFace);
    Canvas.Rectangle(A, H - 19, W, H);
    Canvas.Rectangle(A, 0, W, 20);
    Canvas.SetPen(1, false, clSilver);
    if (A >= W) return;

    double divisionPixels = double(W - A) / TimeDivisions;
    double divisionTime = TimePerDivision;
    int perDivision = 1; // scale divisions in one grid division
    for (int i = 0; i < 2 && divisionPixels < 15; ++i) {
        divisionPixels *= 2;
        divisionTime *= 2;
        perDivision *= 2;
    }
    // The divisions that start left of the plot's right edge, counted exactly: added up
    // in floating point, the page's end came out a hair short of W and got a line and a
    // label of its own, the label cut at the edge.
    const int columns = (TimeDivisions + perDivision - 1) / perDivision;
    for (int i = 0; i < columns; ++i) {
        const int rx = RoundClamped(A + i * divisionPixels, A, W);
        Canvas.DrawLine(rx, 20, rx, H - 20);
    }
    const double rowPixels = (H - 40) / 10.0;
    if (rowPixels > 0)
        for (double y = 20; y < H - 20; y += rowPixels) {
            const int ry = RoundClamped(y, 20, H - 20);
            Canvas.DrawLine(A, ry, W, ry);
        }
    Canvas.SetPenColor(clBlack);
    Canvas.SetBrushColor(clBtnFace);
    chartFont(Canvas, 8);
    double t = double(Page - 1) * TimeDivisions * TimePerDivision;
    const int decimals = divisionTime >= 1 ? 0 : 1;
    for (int i = 0; i < columns; ++i) {
        const QString label = FloatToStrDec(0, decimals, t);
        // Whole on the surface: the last label of a narrow division moves left by what
        // would be cut.
        const int left =
            std::min(RoundClamped(A + i * divisionPixels, A, W) - 2, W - Canvas.TextWidth(label));
        Canvas.TextOut(left, H - 18, label);
        t += divisionTime;
    }
}

// A position far outside the plot, kept within a range that converts and clips safely;
// the border crossing of its segment moves by far less than a pixel.
double guarded(double V) {
    constexpr double Far = 1e9;
    if (std::isnan(V)) return 0;
    return std::clamp(V, -Far, Far);
}

// The lines of one curve, drawn once the walk is done, cut at the plot's border. With
// Thin set (more records than pixel columns) a run of points in one pixel column
// becomes the line into its first point and one upright line over the run's extent,
// which covers the same pixels as every segment of the run.
class CurveLine {
public:
    explicit CurveLine(bool Thin) : FThin(Thin) {}

    void Add(double X, double Y) {
        if (!FThin) {
            if (FHave) FLines.push_back({FX, FY, X, Y});
            FHave = true;
            FX = X;
            FY = Y;
            return;
        }
        if (FRun && X == FRunX) {
            FLow = std::min(FLow, Y);
            FHigh = std::max(FHigh, Y);
            FLast = Y;
            return;
        }
        flush();
        FRun = true;
        FRunX = X;
        FFirst = FLow = FHigh = FLast = Y;
    }
    void Draw(TReportCanvas& Canvas, TColor Color, const QRect& Plot) {
        flush();
        Canvas.SetPen(2, false, Color);
        for (Segment l : FLines) {
            const bool point = l.X1 == l.X2 && l.Y1 == l.Y2;
            if (!ClipSegment(l.X1, l.Y1, l.X2, l.Y2, Plot.left(), Plot.top(), Plot.right(), Plot.bottom()))
                continue;
            const int x1 = int(std::nearbyint(l.X1)), y1 = int(std::nearbyint(l.Y1));
            const int x2 = int(std::nearbyint(l.X2)), y2 = int(std::nearbyint(l.Y2));
            // A segment that only touches the border from outside shows nothing.
            if (!point && x1 == x2 && y1 == y2) continue;
            Canvas.DrawLine(x1, y1, x2, y2);
        }
    }

private:
    struct Segment {
        double X1, Y1, X2, Y2;
    };
    void flush() {
        if (!FRun) return;
        if (FHave) FLines.push_back({FX, FY, FRunX, FFirst});
        if (FLow != FHigh) FLines.push_back({FRunX, FLow, FRunX, FHigh});
        FHave = true;
        FX = FRunX;
        FY = FLast;
        FRun = false;
    }

    bool FThin;
    std::vector<Segment> FLines;
    bool FHave = false; // the line so far ends at (FX, FY)
    double FX = 0, FY = 0;
    bool FRun = false; // a run of points in column FRunX is open
    double FRunX = 0, FFirst = 0, FLow = 0, FHigh = 0, FLast = 0;
};

} // namespace

void TextOutRight(TReportCanvas& Canvas, int X, int Y, const QString& Text, int Width) {
    Canvas.TextOut(X + Width - Canvas.TextWidth(Text) - 2, Y, Text);
}

bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, double Left, double Top, double Right,
                 double Bottom) {
    // Liang-Barsky: the part of the segment's parameter range inside all four edges.
    const double dx = X2 - X1, dy = Y2 - Y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {X1 - Left, Right - X1, Y1 - Top, Bottom - Y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double x1 = X1, y1 = Y1;
    if (t1 < 1) {
        X2 = x1 + t1 * dx;
        Y2 = y1 + t1 * dy;
    }
    if (t0 > 0) {
        X1 = x1 + t0 * dx;
        Y1 = y1 + t0 * dy;
    }
    return true;
}

QString ChartMixedUnitsWarning(bool German) {
    return German
               ? QStringLiteral("ACHTUNG : In der Datei befinden sich gemischte Einheiten ppm,mg, mg bezogen")
               : QStringLiteral("ATTENTION : Mixed Units in file, ppm,mg, mg referrenced");
}

void DrawChart(TReportCanvas& Canvas, int W, int H, TDbfTable& Table, const QList<TChartRow>& AllRows,
               int TimeIndex, int Page, bool German, TChartState& State) {
    const QList<TChartRow> rows = AllRows.mid(0, ChartSlots);
    const TTimeScale scale = ChartTimeScale(TimeIndex);
    TimeDivisions = scale.Divisions;
    TimePerDivision = scale.PerDivision;

    State.AxesWidth = 0;
    for (const TChartRow& row : rows)
        drawAxis(Canvas, H, row, State);
    const int a = State.AxesWidth;
    drawGrid(Canvas, W, H, a, Page);

    const int64_t pageStart = int64_t(Page - 1) * int64_t(W - a);
    State.MixedUnits = false;
    if (rows.isEmpty()) return;

    TChartRecordReader reader(Table, rows, TChartRecordReader::TQaRule::ByLevel);
    const double plot = W - a;
    const double pixelsPerSecond = plot / (double(TimeDivisions) * scale.SecondsPerDivision);
    const int span = std::max(0, H - 40);
    // Rows past the plot's width: thin the lines per pixel column.
    const bool thin = Table.RecordCount() > std::max(1, W - a);

    // A scale without span puts its curve on the plot's bottom edge. Values outside
    // the scale lie outside the plot; the lines are cut at its border when drawn.
    struct Curve {
        double From;
        double Span;
    };
    std::vector<Curve> curves;
    std::vector<CurveLine> lines;
    for (const TChartRow& row : rows) {
        curves.push_back({row.Von, ChartScaleTop(row.Bis) - row.Von});
        lines.emplace_back(thin);
    }
    auto yOf = [&](size_t i, double v) {
        const double fraction = curves[i].Span != 0 ? (v - curves[i].From) / curves[i].Span : 0.0;
        return (H - 20) - std::nearbyint(guarded(fraction * span));
    };

    double x = 0;
    bool first = true;
    while (!reader.Eof() && x - double(pageStart) + a < W) {
        const double step = reader.Dauer() * pixelsPerSecond;
        if (!first) x += step;
        first = false;
        if (x >= double(pageStart)) {
            // The last point may lie past the right edge; its segment is cut there.
            const double px = std::nearbyint(guarded(x - double(pageStart) + a));
            for (size_t i = 0; i < curves.size(); ++i)
                lines[i].Add(px, yOf(i, reader.Value(int(i))));
        }
        if (!State.MixedUnits && reader.UnitsDiffer()) State.MixedUnits = true;
        reader.Next();
    }

    for (size_t i = 0; i < curves.size(); ++i)
        lines[i].Draw(Canvas, rows[int(i)].Farbe, QRect(QPoint(a, 20), QPoint(W, H - 20)));
    if (State.MixedUnits) {
        chartFont(Canvas, 12);
        Canvas.SetPenColor(clRed);
        Canvas.SetBrushColor(clYellow);
        Canvas.TextOut(a, 2, ChartMixedUnitsWarning(German));
    }
}
