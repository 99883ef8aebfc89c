/*
 * Puts the report canvas on a QPainter, keeping its own pen, brush colour, solid flag and font.
 * TColor values (red in the low byte) are converted through ColorOf. The brush state is only
 * stored when set and is read when rectangles and text are drawn. After text and fills, the report
 * pen is applied again, so later lines keep it.
 */
#include "acquisition/reports/ReportCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

QColor ColorOf(TColor C) {
    // 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

TReportCanvas::~TReportCanvas() = default;

TPainterCanvas::TPainterCanvas(QPainter& Painter) : FPainter(Painter), FFont(Painter.font()) {
    // Width 0 is a one-pixel cosmetic pen. Line antialiasing is off so edges fall on whole pixels;
    // text stays smoothed.
    FPen = QPen(Qt::black, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
    applyPen();
}

void TPainterCanvas::applyPen() {
    FPainter.setPen(FPen);
}

void TPainterCanvas::DrawLine(int X1, int Y1, int X2, int Y2) {
    FPainter.drawLine(X1, Y1, X2, Y2);
}

void TPainterCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    // Reversed corners are swapped first, so any two opposite corners give the same box.
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    FPainter.setBrush(FBrushSolid ? QBrush(ColorOf(FBrushColor)) : QBrush(Qt::NoBrush));
    // QPainter's outline includes the far edge; the platform's rectangle stops short of it.
    FPainter.drawRect(QRect(X1, Y1, std::max(0, X2 - X1 - 1), std::max(0, Y2 - Y1 - 1)));
}

void TPainterCanvas::drawTextAt(int X, int Y, const QString& Text) {
    // A solid brush paints behind the glyphs in the brush colour.
    if (FBrushSolid) {
        FPainter.setBackgroundMode(Qt::OpaqueMode);
        FPainter.setBackground(QBrush(ColorOf(FBrushColor)));
    } else {
        FPainter.setBackgroundMode(Qt::TransparentMode);
    }
    // The text is placed by the top of its cell; QPainter places it by the base line.
    FPainter.setPen(QPen(FPen.color()));
    // Text uses a plain pen of the report colour, so dashing and pen width do not change the
    // glyphs.
    FPainter.drawText(X, Y + FPainter.fontMetrics().ascent(), Text);
    applyPen();
}

void TPainterCanvas::TextOut(int X, int Y, const QString& Text) {
    drawTextAt(X, Y, Text);
}

void TPainterCanvas::TextRect(const QRect& Clip, int X, int Y, const QString& Text) {
    FPainter.save();
    // The clip is intersected with any existing one, and restore removes it again.
    FPainter.setClipRect(Clip, Qt::IntersectClip);
    // A solid brush fills the whole clip, not only the glyphs' cells.
    if (FBrushSolid) FPainter.fillRect(Clip, ColorOf(FBrushColor));
    drawTextAt(X, Y, Text);
    FPainter.restore();
}

int TPainterCanvas::TextWidth(const QString& Text) {
    return FPainter.fontMetrics().horizontalAdvance(Text);
}

void TPainterCanvas::StretchDraw(const QRect& Target, const QImage& Image) {
    FPainter.drawImage(Target, Image);
}

void TPainterCanvas::FillPolygon(const QPolygonF& Points, TColor Color) {
    FPainter.save();
    FPainter.setPen(Qt::NoPen);
    FPainter.setBrush(ColorOf(Color));
    FPainter.drawPolygon(Points);
    FPainter.restore();
}

void TPainterCanvas::SetPen(int Width, bool Dashed, TColor Color) {
    // Widths of 1 or less become a cosmetic one-pixel pen.
    FPen.setWidth(Width <= 1 ? 0 : Width);
    FPen.setStyle(Dashed ? Qt::DashLine : Qt::SolidLine);
    FPen.setColor(ColorOf(Color));
    applyPen();
}

void TPainterCanvas::SetPenColor(TColor Color) {
    FPen.setColor(ColorOf(Color));
    applyPen();
}

// This makes the brush solid; it takes effect at the next Rectangle or text call.
void TPainterCanvas::SetBrushColor(TColor Color) {
    FBrushColor = Color;
    FBrushSolid = true;
}

void TPainterCanvas::SetBrushClear() {
    FBrushSolid = false;
}

void TPainterCanvas::SetFont(const QString& Name, int SizePt, int PixelsPerInch, TFontStyles Style) {
    if (!Name.isEmpty()) FFont.setFamily(Name);
    // Points to pixels as the platform's fonts do it: rounded, halves away from zero.
    const int px = (SizePt * PixelsPerInch + 36) / 72;
    // The size is at least 1 pixel, so a size of 0 still gives a usable font.
    FFont.setPixelSize(std::max(1, px));
    FFont.setBold(Style.Bold);
    FFont.setItalic(Style.Italic);
    FFont.setUnderline(Style.Underline);
    // The font is applied at once, so TextWidth measures with it.
    FPainter.setFont(FFont);
}
