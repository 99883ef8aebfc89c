#pragma once
// Pictures ("PC") and barcodes ("BC") of the report pages: the picture fitted into its
// box with its proportions kept and centred, the barcode with the parameters of the
// last "BP" line. The report engine registers one of these on itself.
#include "acquisition/reports/PictureCache.h"
#include "acquisition/reports/ReportBarcode.h"
#include "acquisition/reports/ReportHooks.h"

#include <QRectF>
#include <QSize>

class TReportGraphicsDrawer : public TReportGraphics {
public:
    void DrawPicture(TReportEngine& Report, TReportCanvas* Canvas, double K, const QString& File, double X,
                     double Y, double W, double H) override;
    void DrawBarcode(TReportEngine& Report, TReportCanvas* Canvas, double K, const QString& Text) override;

    // Where a picture of Picture pixels stands in a box of W × H mm: the offset from the
    // box's corner and the drawn size, in mm.
    static QRectF FitPicture(double W, double H, QSize Picture);

    TPictureCache& Pictures() { return FPictures; }
    // The settings of the last barcode drawn.
    const TReportBarcode& Barcode() const { return FBarcode; }

private:
    TPictureCache FPictures;
    TReportBarcode FBarcode;
};
