// Barcodes drawn by the report engine into PNG images and PDF files, read back by an
// independent decoder (zbarimg of zbar-tools), at the preview's zoom and at printer
// resolution, turned and not. zbarimg does not undo the full ASCII escapes of Code 39,
// so the expected Code 39 results are the escaped texts, written out by hand.
#include "acquisition/reports/ReportBarcode.h"
#include "acquisition/reports/ReportCanvas.h"
#include "acquisition/reports/ReportEngine.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

namespace {

struct Symbol {
    int Kind;
    const char* Text;
    const char* Decoded; // what zbarimg prints
};

const Symbol Symbols[] = {
    {1, "Ko-7 a%", "CODE-39:K+O-7 +A/E"},     {2, "KOVIN/17", "CODE-128:KOVIN/17"},
    {3, "Kovin 17 b", "CODE-128:Kovin 17 b"}, {4, "0123456789", "CODE-128:0123456789"},
    {4, "12345", "CODE-128:12345"},
};

enum class Output { Png, Pdf };
enum class Scale { Preview, Printer };

struct Case {
    Output Out;
    Scale Res;
};

QString ZbarImg() {
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

// Runs a program to its end (with a generous limit); its standard output.
QString RunProgram(const QString& Program, const QStringList& Args) {
    const testutil::ProcessRun r = testutil::RunProcess(Program, Args, 120000);
    if (!r.Finished) return QStringLiteral("(timed out)");
    return QString::fromUtf8(r.Out).trimmed();
}

class BarcodeDecode : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_FALSE(ZbarImg().isEmpty()) << "zbarimg missing: scripts/setup.sh installs zbar-tools";
        ASSERT_TRUE(Dir.isValid());
    }

    // The report: the barcode's corner in the middle of the sheet so that every turn
    // stays on it.
    void Store(TReportEngine& R, const Symbol& S, int Angle) {
        R.ResetReport();
        R.AddCommand(QStringLiteral("XY09501200"));
        R.AddCommand(QStringLiteral("BP%1%2%3%4")
                         .arg(S.Kind, 2, 10, QChar(u'0'))
                         .arg(10, 2, 10, QChar(u'0'))
                         .arg(4, 2, 10, QChar(u'0'))
                         .arg(Angle, 3, 10, QChar(u'0')));
        R.AddCommand(QStringLiteral("BC") + QLatin1String(S.Text));
    }

    void Target(TReportEngine& R, Scale Res) {
        R.SetTarget(Res == Scale::Printer ? TOutputTarget::Printer : TOutputTarget::Preview);
        R.SetPrinterPxPerMm(600 / 25.4);
        R.SetScreenPxPerMm(96 / 25.4);
        // At 80 % a 0.4 mm module is one pixel, at the edge of what a scanner reads
        // (BarcodePixels checks those bars pixel by pixel); at 100 % it is two.
        R.SetZoom(100);
    }

    // The region read back, in the target's pixels: the turned symbol and 5 mm around it.
    static QRect Region(const TReportEngine& R, const Symbol& S, int Angle) {
        const double k = R.PxPerMm();
        TReportBarcode b;
        b.Typ = TBarcodeKind(S.Kind);
        b.Text = QLatin1String(S.Text);
        b.Modul = RoundEven(R.BarcodeModule() * k);
        QTransform t;
        t.translate(RoundEven(106 * k), RoundEven(130.5 * k));
        t.rotate(-Angle); // counter-clockwise on the page
        const int margin = RoundEven(5 * k);
        return t.mapRect(QRectF(0, 0, b.SymbolWidth(), RoundEven(10 * k)))
            .toAlignedRect()
            .adjusted(-margin, -margin, margin, margin);
    }

    // The page drawn into a PNG of the region around the barcode; the file name.
    QString Png(const Symbol& S, int Angle, Scale Res) {
        TReportEngine r;
        Target(r, Res);
        Store(r, S, Angle);
        const QRect region = Region(r, S, Angle);
        QImage image(region.size(), QImage::Format_Grayscale8);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(-region.topLeft());
            TPainterCanvas canvas(painter);
            r.RenderPage(0, &canvas);
        }
        const QString file = Dir.filePath(QStringLiteral("bc%1.png").arg(Angle));
        EXPECT_TRUE(image.save(file));
        return file;
    }

    // The page printed into a PDF, its region around the barcode turned into a PNG by
    // pdftoppm; the PNG's name.
    QString Pdf(const Symbol& S, int Angle, Scale Res) {
        TReportEngine r;
        Target(r, Res);
        Store(r, S, Angle);
        const int dpi = Res == Scale::Printer ? 600 : 96;
        const QString pdf = Dir.filePath(QStringLiteral("bc%1.pdf").arg(Angle));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(dpi);
            writer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter(&writer);
            TPainterCanvas canvas(painter);
            r.RenderPage(0, &canvas);
        }
        // Raster at 300 dpi from the printer's page, at twice its resolution from the preview's.
        const int raster = Res == Scale::Printer ? 300 : 192;
        const double f = double(raster) / dpi;
        const QRect region = Region(r, S, Angle);
        auto px = [f](int v) { return QString::number(RoundEven(v * f)); };
        const QString prefix = Dir.filePath(QStringLiteral("pdf%1").arg(Angle));
        RunProgram(QStringLiteral("pdftoppm"), {"-r", QString::number(raster), "-gray", "-png", "-singlefile",
                                                "-x", px(region.left()), "-y", px(region.top()), "-W",
                                                px(region.width()), "-H", px(region.height()), pdf, prefix});
        return prefix + QStringLiteral(".png");
    }

    QTemporaryDir Dir;
};

TEST_P(BarcodeDecode, EveryKindReadsBackTurnedAndNot) {
    const Case c = GetParam();
    // A scanner reads along rows and columns: a slant is read while one row still
    // crosses the whole symbol, which 5 degrees allow.
    const int angles[] = {0, 90, 180, 270, 5, 95};
    for (const Symbol& s : Symbols) {
        for (int angle : angles) {
            const QString file = c.Out == Output::Png ? Png(s, angle, c.Res) : Pdf(s, angle, c.Res);
            EXPECT_EQ(RunProgram(ZbarImg(), {"--quiet", file}), QLatin1String(s.Decoded))
                << s.Text << " kind " << s.Kind << " at " << angle << " degrees";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, BarcodeDecode,
                         ::testing::Values(Case{Output::Png, Scale::Preview},
                                           Case{Output::Png, Scale::Printer},
                                           Case{Output::Pdf, Scale::Preview},
                                           Case{Output::Pdf, Scale::Printer}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.Out == Output::Png ? "Png" : "Pdf") +
                                    (i.param.Res == Scale::Preview ? "Preview" : "Printer");
                         });

// The bars of a page image are exactly the modules the encoder gave, one pixel each at
// the preview's zoom.
TEST(BarcodePixels, BarsCoverWholeModules) {
    TReportEngine r;
    r.ResetReport();
    r.SetScreenPxPerMm(96 / 25.4);
    r.SetZoom(80);
    r.AddCommand(QStringLiteral("BP031004"));
    r.AddCommand(QStringLiteral("BCKovin"));
    QImage image(400, 100, QImage::Format_Grayscale8);
    image.fill(QColor(128, 128, 128));
    {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        r.RenderPage(0, &canvas);
    }
    auto grey = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    TReportBarcode b;
    b.Typ = bcCodeEAN128B;
    b.Text = QStringLiteral("Kovin");
    const QList<int> widths = b.Widths();
    // Corner at round(11 × 3.024) = 33, round(10.5 × 3.024) = 32; 10 mm are 30 pixels.
    const int y = 32 + 15;
    EXPECT_EQ(grey(32, y), 128);
    EXPECT_EQ(grey(33, 31), 128);
    int x = 33;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int want = i % 2 == 0 ? 0 : 255;
        for (int k = 0; k < widths[i]; ++k, ++x)
            ASSERT_EQ(grey(x, y), want) << "element " << i << " pixel " << x;
    }
    EXPECT_EQ(grey(x, y), 128);
    EXPECT_EQ(grey(33, 32), 0);
    EXPECT_EQ(grey(33, 32 + 29), 0);
    EXPECT_EQ(grey(33, 32 + 30), 128);
}

} // namespace
