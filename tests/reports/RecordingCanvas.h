/*
 * Implements each drawing call of the report canvas by appending one line of text to Ops, so tests
 * compare whole call sequences as strings or filter them by prefix with Only. TextWidth is the one
 * call that returns a value; it goes to a painter canvas that draws on a small image. SetFont
 * passes the font to that canvas before recording it, so widths follow the last font set, as in
 * real drawing. Colours are printed as six upper-case hex digits of the stored integer.
 */
#pragma once
// A canvas that writes down every drawing call in pixels, and measures text with a
// real font on an image so that cell widths come out as on the screen.
#include "acquisition/reports/ReportCanvas.h"

#include <memory>
#include <QImage>
#include <QPainter>
#include <QStringList>

class RecordingCanvas : public TReportCanvas {
public:
    // Member order matters: FImage is built before FPainter opens it, and FPainter before FMeasure
    // is given it; the image serves only as the device the font is measured on.
    RecordingCanvas() : FImage(16, 16, QImage::Format_RGB32), FPainter(&FImage), FMeasure(FPainter) {}

    void DrawLine(int X1, int Y1, int X2, int Y2) override {
        Ops << QStringLiteral("Line %1,%2 %3,%4").arg(X1).arg(Y1).arg(X2).arg(Y2);
    }
    void Rectangle(int X1, int Y1, int X2, int Y2) override {
        Ops << QStringLiteral("Rect %1,%2 %3,%4").arg(X1).arg(Y1).arg(X2).arg(Y2);
    }
    void TextOut(int X, int Y, const QString& Text) override {
        Ops << QStringLiteral("Text %1,%2 %3").arg(X).arg(Y).arg(Text);
    }
    // The clip is recorded as left,top and left+width,top+height, so QRect(30, 30, 92, 18) prints
    // as "[30,30 122,48]".
    void TextRect(const QRect& Clip, int X, int Y, const QString& Text) override {
        Ops << QStringLiteral("TextRect [%1,%2 %3,%4] %5,%6 %7")
                   .arg(Clip.left())
                   .arg(Clip.top())
                   .arg(Clip.left() + Clip.width())
                   .arg(Clip.top() + Clip.height())
                   .arg(X)
                   .arg(Y)
                   .arg(Text);
    }
    // Nothing is recorded here; the width comes from the font last passed to SetFont.
    int TextWidth(const QString& Text) override { return FMeasure.TextWidth(Text); }
    void StretchDraw(const QRect& Target, const QImage& Image) override {
        Ops << QStringLiteral("Stretch %1,%2 %3x%4 of %5x%6")
                   .arg(Target.left())
                   .arg(Target.top())
                   .arg(Target.width())
                   .arg(Target.height())
                   .arg(Image.width())
                   .arg(Image.height());
    }
    void FillPolygon(const QPolygonF& Points, TColor Color) override {
        QStringList corners;
        for (const QPointF& p : Points)
            corners << QStringLiteral("%1,%2").arg(p.x(), 0, 'g', 6).arg(p.y(), 0, 'g', 6);
        Ops << QStringLiteral("Fill %1 %2").arg(hex(Color), corners.join(u' '));
    }
    void SetPen(int Width, bool Dashed, TColor Color) override {
        Ops << QStringLiteral("Pen %1 %2 %3").arg(Width).arg(Dashed ? "dash" : "solid").arg(hex(Color));
    }
    void SetPenColor(TColor Color) override { Ops << QStringLiteral("PenColor %1").arg(hex(Color)); }
    void SetBrushColor(TColor Color) override { Ops << QStringLiteral("Brush %1").arg(hex(Color)); }
    void SetBrushClear() override { Ops << QStringLiteral("BrushClear"); }
    void SetFont(const QString& Name, int SizePt, int PixelsPerInch, TFontStyles Style) override {
        FMeasure.SetFont(Name, SizePt, PixelsPerInch, Style);
        QString st;
        if (Style.Bold) st += u'b';
        if (Style.Italic) st += u'i';
        if (Style.Underline) st += u'u';
        // trimmed removes the trailing space when no style letter is set, giving "Font 'Arial' 8pt
        // 96dpi".
        Ops << QStringLiteral("Font '%1' %2pt %3dpi %4")
                   .arg(Name)
                   .arg(SizePt)
                   .arg(PixelsPerInch)
                   .arg(st)
                   .trimmed();
    }

    // The recorded calls that start with Prefix.
    QStringList Only(const QString& Prefix) const {
        QStringList r;
        for (const QString& op : Ops)
            if (op.startsWith(Prefix)) r << op;
        return r;
    }

    // Public, so a test can compare the whole sequence or take single entries such as the first
    // font.
    QStringList Ops;

private:
    // The integer is printed as it is stored: 255 becomes "0000FF" and 0xFFFFFF "FFFFFF".
    static QString hex(TColor c) { return QStringLiteral("%1").arg(uint(c), 6, 16, QChar(u'0')).toUpper(); }
    QImage FImage;
    QPainter FPainter;
    TPainterCanvas FMeasure;
};
