/*
 * Lines of pens two or more pixels wide are stroked with a square-capped, mitred pen kept beside
 * the report pen; only DrawLine swaps it in, for one line at a time.
 */
#include "acquisition/reports/ChartPainterCanvas.h"

#include <QPainter>

void TChartPainterCanvas::SetPen(int Width, bool Dashed, TColor Color) {
    TPainterCanvas::SetPen(Width, Dashed, Color);
    FWide = Width >= 2 && !Dashed;
    if (FWide) FWidePen = QPen(ColorOf(Color), Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

void TChartPainterCanvas::SetPenColor(TColor Color) {
    TPainterCanvas::SetPenColor(Color);
    // The wide pen takes the new colour too, so a colour change after a wide SetPen reaches the
    // lines DrawLine strokes.
    FWidePen.setColor(ColorOf(Color));
}

void TChartPainterCanvas::DrawLine(int X1, int Y1, int X2, int Y2) {
    if (!FWide) return TPainterCanvas::DrawLine(X1, Y1, X2, Y2);
    // The painter goes back to the report pen, which text and rectangles rely on.
    const QPen pen = FPainter.pen();
    FPainter.setPen(FWidePen);
    FPainter.drawLine(X1, Y1, X2, Y2);
    FPainter.setPen(pen);
}
