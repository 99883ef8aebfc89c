/*
 * Draws the pictures and barcodes of report pages onto a canvas, doing nothing in the mail-text
 * target or without a canvas. Millimetre positions are scaled by K and rounded with RoundEven; a
 * picture is fitted into its box keeping its proportions, and the barcode takes its settings from
 * the engine's barcode fields and current position.
 */
#include "acquisition/reports/ReportGraphicsDrawer.h"

#include "acquisition/reports/ReportCanvas.h"
#include "acquisition/reports/ReportEngine.h"
#include "common/Helpers.h"

#include <QRect>

QRectF TReportGraphicsDrawer::FitPicture(double W, double H, QSize Picture) {
    // A zero-width box or picture counts as square rather than dividing by zero.
    const double boxRatio = W > 0 ? H / W : 1;
    const double ratio = Picture.width() > 0 ? double(Picture.height()) / Picture.width() : 1;
    // Taller than the box: full height, centred horizontally. Worked: box 40 × 20 mm, square
    // picture gives ratio 1 > 0.5, so width 20 at offset (10, 0).
    if (ratio > boxRatio) {
        const double w = H / ratio;
        return QRectF((W - w) / 2, 0, w, H);
    }
    const double h = W * ratio;
    return QRectF(0, (H - h) / 2, W, h);
}

void TReportGraphicsDrawer::DrawPicture(TReportEngine& Report, TReportCanvas* Canvas, double K,
                                        const QString& File, double X, double Y, double W, double H) {
    // The picture is loaded on every target, the mail text included.
    FPictures.Load(File);
    if (Report.Target() == TOutputTarget::MailText || !Canvas || !FPictures.HasPicture()) return;
    const QRectF fit = FitPicture(W, H, FPictures.Picture().size());
    const int left = RoundEven((X + fit.left()) * K);
    const int top = RoundEven((Y + fit.top()) * K);
    const QRect target(left, top, RoundEven(fit.width() * K), RoundEven(fit.height() * K));
    Canvas->StretchDraw(target, FPictures.Picture());
}

void TReportGraphicsDrawer::DrawBarcode(TReportEngine& Report, TReportCanvas* Canvas, double K,
                                        const QString& Text) {
    if (Report.Target() == TOutputTarget::MailText || !Canvas) return;
    const double e = Report.Style(Report.Section()).ExtraSpace;
    // Barcode kinds outside 1 to 4 are clamped to the nearest.
    FBarcode.Typ = TBarcodeKind(EnsureRange(Report.BarcodeType(), 1, 4));
    FBarcode.Left = RoundEven((Report.PosX() + 1) * K);
    // Placed 1 mm right of and 0.5 mm below the current position, plus the section's pending extra
    // space.
    FBarcode.Top = RoundEven((Report.PosY() + 0.5 + e) * K);
    FBarcode.Height = RoundEven(Report.BarcodeHeight() * K);
    FBarcode.Text = Text;
    FBarcode.Modul = RoundEven(Report.BarcodeModule() * K);
    FBarcode.Angle = Report.BarcodeAngle();
    FBarcode.DrawOn(*Canvas);
}
