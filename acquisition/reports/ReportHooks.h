#pragma once
// What the page renderer hands on to the parts of the report engine that draw
// elsewhere: the text cells of the mail text, and the pictures and barcodes. Each is
// registered on the report engine (SetTextCellWriter, SetGraphics) by the code that
// provides it; unregistered, the renderer keeps the position and state effects of
// those lines and gives no output for them.
#include <QString>

class TReportEngine;
class TReportCanvas;

class TTextCellWriter {
public:
    virtual ~TTextCellWriter();
    // Lays one text cell onto Report.TextLines() at line Report.TextLine().
    // Mode 0: "T+" and "PN" (Width 0); 1: "TL"; 2: "TM"; 3: "TR" (Width: the cell width).
    virtual void WriteTextCell(TReportEngine& Report, int Mode, const QString& Text, double X, double Y,
                               double Width) = 0;
};

class TReportGraphics {
public:
    virtual ~TReportGraphics();
    // "PC": the picture File fitted into the box of W × H mm whose top left corner is
    // (X, Y). Called on every target; Canvas is null in text mode (the picture is only
    // loaded then). K is the target's pixels per millimetre.
    virtual void DrawPicture(TReportEngine& Report, TReportCanvas* Canvas, double K, const QString& File,
                             double X, double Y, double W, double H) = 0;
    // "BC": Text as a barcode with the parameters of the last "BP", placed from the
    // current position (Report.PosX(), Report.PosY() and the section's ExtraSpace).
    // Called on every target; Canvas is null in text mode.
    virtual void DrawBarcode(TReportEngine& Report, TReportCanvas* Canvas, double K, const QString& Text) = 0;
};
