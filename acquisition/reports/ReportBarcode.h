#pragma once
// One barcode on a report canvas, set up as a barcode component is: the kind, the top
// left corner and the height in pixels, the text, the narrow module in pixels and the
// angle. Bars are black on white, a wide Code 39 element is twice a narrow one, no plain
// text line is drawn under the bars.
#include <QList>
#include <QString>

class TReportCanvas;

// Report barcode kinds 1 to 4.
enum TBarcodeKind {
    bcCode39Extended = 1,
    bcCodeEAN128A = 2,
    bcCodeEAN128B = 3,
    bcCodeEAN128C = 4,
};

class TReportBarcode {
public:
    TBarcodeKind Typ = bcCode39Extended;
    int Left = 0;
    int Top = 0;
    int Height = 0;
    QString Text;
    // Pixels of the narrowest element; below 1 the bars are drawn one pixel wide, so a
    // small barcode at a low zoom still shows.
    int Modul = 1;
    // Degrees counter-clockwise, turned around the top left corner (Left, Top).
    int Angle = 0;

    // Element widths in modules, bar first; empty when Text cannot be encoded.
    QList<int> Widths() const;
    // Width of the symbol in pixels before turning.
    int SymbolWidth() const;
    // White background, then the bars; nothing for a text that cannot be encoded.
    void DrawOn(TReportCanvas& Canvas) const;
};
