/*
 * Picks the encoder from Typ and gets the element widths in modules, which alternate bar and
 * space. The widths are scaled by the module in pixels, and each bar is drawn as a polygon turned
 * by Angle around (Left, Top).
 */
#include "acquisition/reports/ReportBarcode.h"

#include "acquisition/reports/Code128Encoder.h"
#include "acquisition/reports/Code39Encoder.h"
#include "acquisition/reports/ReportCanvas.h"

#include <cmath>
#include <numeric>
#include <QPolygonF>

namespace {

int ModulePx(int Modul) {
    // A module of 0 or less still draws bars 1 px wide.
    return Modul < 1 ? 1 : Modul;
}

// Cosine and sine of a whole angle, exact at the quarter turns so that turned bars keep
// whole pixel edges.
void Turn(int Angle, double& Cos, double& Sin) {
    // Negative angles are normalised: -90 becomes 270.
    const int a = ((Angle % 360) + 360) % 360;
    switch (a) {
    case 0:
        Cos = 1, Sin = 0;
        return;
    case 90:
        Cos = 0, Sin = 1;
        return;
    case 180:
        Cos = -1, Sin = 0;
        return;
    case 270:
        Cos = 0, Sin = -1;
        return;
    default: {
        const double r = a * 3.14159265358979323846 / 180.0;
        Cos = std::cos(r);
        Sin = std::sin(r);
    }
    }
}

} // namespace

QList<int> TReportBarcode::Widths() const {
    switch (Typ) {
    case bcCodeEAN128A:
        return TCode128Encoder::Encode(Text, TCode128Set::A);
    case bcCodeEAN128B:
        return TCode128Encoder::Encode(Text, TCode128Set::B);
    case bcCodeEAN128C:
        return TCode128Encoder::Encode(Text, TCode128Set::C);
    case bcCode39Extended:
        break;
    }
    // Code 39 is also used for any Typ value outside the four kinds.
    return TCode39Encoder::Encode(Text);
}

int TReportBarcode::SymbolWidth() const {
    const QList<int> w = Widths();
    return std::accumulate(w.begin(), w.end(), 0) * ModulePx(Modul);
}

void TReportBarcode::DrawOn(TReportCanvas& Canvas) const {
    const QList<int> widths = Widths();
    if (widths.isEmpty()) return;
    const int m = ModulePx(Modul);
    double c = 1, s = 0;
    Turn(Angle, c, s);
    // (U, V): across the bars from the left, down the bars from the top.
    auto box = [&](double U0, double U1) {
        // Screen y points down, so the turn subtracts U * s. At 90 degrees, point U = 10, V = 0
        // lands at (Left, Top - 10), and the bars run up the page.
        auto at = [&](double U, double V) { return QPointF(Left + U * c + V * s, Top - U * s + V * c); };
        return QPolygonF{at(U0, 0), at(U1, 0), at(U1, Height), at(U0, Height)};
    };
    const int total = std::accumulate(widths.begin(), widths.end(), 0) * m;
    // The white background covers the whole symbol, spaces included, before any bar is drawn.
    Canvas.FillPolygon(box(0, total), clWhite);
    int u = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int w = widths[i] * m;
        // Even indexes are bars; spaces only advance u.
        if (i % 2 == 0) Canvas.FillPolygon(box(u, u + w), clBlack);
        u += w;
    }
}
