#pragma once
// The chart's canvas on a QPainter: the report canvas, except that lines of a pen two
// or more pixels wide get square ends. At such widths they look the same as round
// ones, and a dense curve of thousands of segments is stroked several times faster.
#include "acquisition/reports/ReportCanvas.h"

class TChartPainterCanvas : public TPainterCanvas {
public:
    explicit TChartPainterCanvas(QPainter& Painter) : TPainterCanvas(Painter), FPainter(Painter) {}
    void DrawLine(int X1, int Y1, int X2, int Y2) override;
    void SetPen(int Width, bool Dashed, TColor Color) override;
    void SetPenColor(TColor Color) override;

private:
    QPainter& FPainter;
    bool FWide = false;
    QPen FWidePen;
};
