#pragma once
// The drawing surface of the page renderer, shaped like the canvas the report language
// was made for: pixel coordinates, a current pen, brush and font, text placed by the
// top left corner of its cell. TPainterCanvas puts it on a QPainter (preview image,
// printer, any image).
#include "acquisition/reports/ReportEngine.h"

#include <QFont>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QString>

class QImage;
class QPainter;

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TFontStyles&) const = default;
};

QColor ColorOf(TColor C);

class TReportCanvas {
public:
    virtual ~TReportCanvas();
    // A straight line in the current pen.
    virtual void DrawLine(int X1, int Y1, int X2, int Y2) = 0;
    // Outline in the current pen, inside in the current brush; X2 and Y2 lie just
    // outside, as with the platform's rectangles.
    virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
    virtual void TextOut(int X, int Y, const QString& Text) = 0;
    // Text at (X, Y) showing only what falls inside Clip.
    virtual void TextRect(const QRect& Clip, int X, int Y, const QString& Text) = 0;
    virtual int TextWidth(const QString& Text) = 0;
    virtual void StretchDraw(const QRect& Target, const QImage& Image) = 0;
    // Fills the polygon in Color without an outline; pen and brush stay as they are.
    virtual void FillPolygon(const QPolygonF& Points, TColor Color) = 0;
    // Width in pixels (below 1 draws one pixel wide).
    virtual void SetPen(int Width, bool Dashed, TColor Color) = 0;
    virtual void SetPenColor(TColor Color) = 0;
    // A colour makes the brush solid; Clear leaves insides and text backgrounds alone.
    virtual void SetBrushColor(TColor Color) = 0;
    virtual void SetBrushClear() = 0;
    // Size in points at PixelsPerInch; an empty Name keeps the face in use.
    virtual void SetFont(const QString& Name, int SizePt, int PixelsPerInch, TFontStyles Style) = 0;
};

class TPainterCanvas : public TReportCanvas {
public:
    explicit TPainterCanvas(QPainter& Painter);
    void DrawLine(int X1, int Y1, int X2, int Y2) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void TextOut(int X, int Y, const QString& Text) override;
    void TextRect(const QRect& Clip, int X, int Y, const QString& Text) override;
    int TextWidth(const QString& Text) override;
    void StretchDraw(const QRect& Target, const QImage& Image) override;
    void FillPolygon(const QPolygonF& Points, TColor Color) override;
    void SetPen(int Width, bool Dashed, TColor Color) override;
    void SetPenColor(TColor Color) override;
    void SetBrushColor(TColor Color) override;
    void SetBrushClear() override;
    void SetFont(const QString& Name, int SizePt, int PixelsPerInch, TFontStyles Style) override;

private:
    void applyPen();
    void drawTextAt(int X, int Y, const QString& Text);

    QPainter& FPainter;
    QPen FPen;
    TColor FBrushColor = clWhite;
    bool FBrushSolid = true;
    QFont FFont;
};
