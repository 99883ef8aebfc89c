// "PC" pictures: the fitting into the box, the one-entry cache by the upper-cased name,
// and the lookup of a name written with "\" and in another case.
#include "acquisition/reports/ReportEngine.h"
#include "acquisition/reports/ReportGraphicsDrawer.h"
#include "common/Helpers.h"
#include "tests/reports/RecordingCanvas.h"
#include "tests/support/TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using ::testing::ElementsAre;

namespace {

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        R.ResetReport();
        R.SetScreenPxPerMm(96 / 25.4);
        R.SetZoom(100);
    }
    void WritePicture(const QString& Name, int W, int H) {
        QImage image(W, H, QImage::Format_RGB32);
        image.fill(Qt::red);
        QDir().mkpath(QFileInfo(Dir.filePath(Name)).path());
        ASSERT_TRUE(image.save(Dir.filePath(Name), "PNG"));
    }
    // A "PC" line for a 100 mm × 100 mm box.
    QString Line(const QString& Name) const {
        return QStringLiteral("PC10001000") + Dir.path() + u'/' + Name;
    }
    QStringList Draw(const QStringList& Lines) {
        R.ResetReport();
        for (const QString& l : Lines)
            R.AddCommand(l);
        RecordingCanvas c;
        R.RenderPage(0, &c);
        return c.Only("Stretch");
    }
    TPictureCache& Cache() { return static_cast<TReportGraphicsDrawer*>(R.Graphics())->Pictures(); }

    QTemporaryDir Dir;
    TReportEngine R;
};

TEST(PictureFit, KeepsTheProportionsCentredInTheBox) {
    // 400 × 300 in 100 × 100 mm: 100 wide, 75 high, 12.5 below the top; 300 × 400 the other way.
    EXPECT_EQ(TReportGraphicsDrawer::FitPicture(100, 100, QSize(400, 300)), QRectF(0, 12.5, 100, 75));
    EXPECT_EQ(TReportGraphicsDrawer::FitPicture(100, 100, QSize(300, 400)), QRectF(12.5, 0, 75, 100));
    // A box of no width counts as square; a picture of no width as well.
    EXPECT_EQ(TReportGraphicsDrawer::FitPicture(0, 50, QSize(100, 100)), QRectF(0, 25, 0, 0));
    EXPECT_EQ(TReportGraphicsDrawer::FitPicture(40, 20, QSize()), QRectF(10, 0, 20, 20));
}

TEST_F(Pictures, DrawnFittedAtTheCurrentPosition) {
    WritePicture(QStringLiteral("quer.png"), 400, 300);
    WritePicture(QStringLiteral("hoch.png"), 300, 400);
    // K = 96 / 25.4 = 3.7795: the box corner (10, 10) is pixel 38; 12.5 mm lower is
    // round(22.5 × K) = 85; 100 mm are 378 pixels, 75 mm 283.
    EXPECT_THAT(Draw({Line(QStringLiteral("quer.png"))}), ElementsAre("Stretch 38,85 378x283 of 400x300"));
    EXPECT_THAT(Draw({Line(QStringLiteral("hoch.png"))}), ElementsAre("Stretch 85,38 283x378 of 300x400"));
    // On the printer, from the current position moved by "X+".
    R.SetTarget(TOutputTarget::Printer);
    R.SetPrinterPxPerMm(600 / 25.4);
    EXPECT_THAT(Draw({"X+010", Line(QStringLiteral("quer.png"))}),
                ElementsAre("Stretch 472,531 2362x1772 of 400x300"));
}

TEST_F(Pictures, SameFileInTwoCasesIsLoadedOnce) {
    WritePicture(QStringLiteral("Logo.png"), 400, 300);
    EXPECT_THAT(Draw({Line(QStringLiteral("logo.png"))}), ElementsAre("Stretch 38,85 378x283 of 400x300"));
    // The file changes on disk; the same name in capitals is not read again, also not
    // by a new report.
    WritePicture(QStringLiteral("Logo.png"), 300, 400);
    EXPECT_THAT(Draw({Line(QStringLiteral("LOGO.PNG")), Line(QStringLiteral("logo.png"))}),
                ElementsAre("Stretch 38,85 378x283 of 400x300", "Stretch 38,85 378x283 of 400x300"));
    EXPECT_EQ(Cache().FPictureFile, UpperGerman(Dir.path() + QStringLiteral("/LOGO.PNG")));
    // Another picture in between: the first one is read afresh.
    WritePicture(QStringLiteral("other.png"), 10, 10);
    EXPECT_THAT(Draw({Line(QStringLiteral("other.png")), Line(QStringLiteral("LOGO.png"))}),
                ElementsAre("Stretch 38,38 378x378 of 10x10", "Stretch 85,38 283x378 of 300x400"));
}

TEST_F(Pictures, BackslashesAndCaseOfAReportLine) {
    WritePicture(QStringLiteral("Bilder/Firma.PNG"), 400, 300);
    const QString windowsName = Dir.path().replace(u'/', u'\\') + QStringLiteral("\\bilder\\firma.png");
    EXPECT_THAT(Draw({QStringLiteral("PC10001000") + windowsName}),
                ElementsAre("Stretch 38,85 378x283 of 400x300"));
    // The upper-cased name is the cache key only; the file keeps its own spelling.
    EXPECT_EQ(TPictureCache::LocalPath(windowsName), Dir.filePath(QStringLiteral("Bilder/Firma.PNG")));
}

TEST_F(Pictures, MissingOrBrokenFileDrawsNothingAndIsTriedAgain) {
    EXPECT_TRUE(Draw({Line(QStringLiteral("spaeter.png"))}).isEmpty());
    EXPECT_TRUE(Cache().FPictureFile.isEmpty());
    testutil::WriteAll(Dir.filePath(QStringLiteral("kaputt.png")), "no picture");
    EXPECT_TRUE(Draw({Line(QStringLiteral("kaputt.png"))}).isEmpty());
    EXPECT_TRUE(Cache().FPictureFile.isEmpty());
    WritePicture(QStringLiteral("spaeter.png"), 400, 300);
    EXPECT_THAT(Draw({Line(QStringLiteral("spaeter.png"))}), ElementsAre("Stretch 38,85 378x283 of 400x300"));
}

TEST_F(Pictures, MailTextLoadsThePictureButDrawsNothing) {
    WritePicture(QStringLiteral("logo.png"), 400, 300);
    R.SetTarget(TOutputTarget::MailText);
    EXPECT_TRUE(Draw({Line(QStringLiteral("logo.png"))}).isEmpty());
    EXPECT_EQ(Cache().FPictureFile, UpperGerman(Line(QStringLiteral("logo.png")).mid(10)));
    EXPECT_EQ(Cache().Picture().size(), QSize(400, 300));
}

} // namespace
