// The barcode encoders against values worked out by hand from the published Code 39 and
// Code 128 tables, and the barcode's place, size and module on the page.
#include "acquisition/reports/Code128Encoder.h"
#include "acquisition/reports/Code39Encoder.h"
#include "acquisition/reports/ReportEngine.h"
#include "acquisition/reports/ReportGraphicsDrawer.h"
#include "tests/reports/RecordingCanvas.h"
#include "tests/support/TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

TEST(Code39Encoder, FullAsciiBecomesBasicCharacters) {
    const struct {
        QString Text;
        QString Basic;
    } cases[] = {
        {"AZ09-. ", "AZ09-. "},
        {"a", "+A"},
        {"z", "+Z"},
        {"%", "/E"},
        {"$+/", "/D/K/O"},
        {":", "/Z"},
        {"@`", "%V%W"},
        {"[_{", "%K%O%P"},
        {"?", "%J"},
        {QString(QChar(0)), "%U"},
        {QString(QChar(1)), "$A"},
        {QString(QChar(27)), "%A"},
        {QString(QChar(127)), "%T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCode39Encoder::ToBasic(c.Text), std::optional<QString>(c.Basic)) << c.Text.toStdString();
    EXPECT_EQ(TCode39Encoder::ToBasic(QStringLiteral("Maß")), std::nullopt);
    EXPECT_TRUE(TCode39Encoder::Encode(QStringLiteral("Maß")).isEmpty());
    EXPECT_TRUE(TCode39Encoder::Encode(QString()).isEmpty());
}

TEST(Code39Encoder, StartLetterStopWithNarrowGaps) {
    // "*": n w n n w n w n n; "A": w n n n n w n n w; wide twice narrow.
    const QList<int> star{1, 2, 1, 1, 2, 1, 2, 1, 1}, a{2, 1, 1, 1, 1, 2, 1, 1, 2};
    QList<int> want = star;
    want << 1 << a << 1 << star;
    EXPECT_EQ(TCode39Encoder::Encode(QStringLiteral("A")), want);
    // Every character is 13 modules with its gap: 3 characters less the last gap.
    EXPECT_EQ(std::accumulate(want.begin(), want.end(), 0), 3 * 13 - 1);
}

TEST(Code128Encoder, ValuesWithFnc1AndTheCheckCharacter) {
    const struct {
        QString Text;
        TCode128Set Set;
        QList<int> Values;
    } cases[] = {
        // Start C, FNC1, 12, 34; check (105 + 102 + 2·12 + 3·34) mod 103 = 24.
        {"1234", TCode128Set::C, {105, 102, 12, 34, 24}},
        {"Ab", TCode128Set::B, {104, 102, 33, 66, 58}},
        // Small letters leave code set A through CODE B.
        {"a", TCode128Set::A, {103, 102, 100, 65, 85}},
        // An odd digit ends in code set B; set C comes back for the next pair.
        {"123", TCode128Set::C, {105, 102, 12, 100, 19, 92}},
        {"1A23", TCode128Set::C, {105, 102, 100, 17, 33, 99, 23, 90}},
        // A control character takes code set A in a B symbol.
        {"\t", TCode128Set::B, {104, 102, 101, 73, 9}},
        // Digits in an A or B symbol stay in that set.
        {"12", TCode128Set::A, {103, 102, 17, 18, 87}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCode128Encoder::Values(c.Text, c.Set), c.Values) << c.Text.toStdString();
    EXPECT_TRUE(TCode128Encoder::Values(QStringLiteral("é"), TCode128Set::B).isEmpty());
    EXPECT_TRUE(TCode128Encoder::Encode(QString(), TCode128Set::C).isEmpty());
}

TEST(Code128Encoder, SymbolsAreElevenModulesAndTheStopThirteen) {
    const QList<int> w = TCode128Encoder::Encode(QStringLiteral("1234"), TCode128Set::C);
    ASSERT_EQ(w.size(), 5 * 6 + 7);
    EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), 5 * 11 + 13);
    // Start C is 2 1 1 2 3 2, the stop 2 3 3 1 1 1 2.
    EXPECT_THAT(w.mid(0, 6), ElementsAre(2, 1, 1, 2, 3, 2));
    EXPECT_THAT(w.mid(w.size() - 7), ElementsAre(2, 3, 3, 1, 1, 1, 2));
}

struct Page : TReportEngine {
    Page() { ResetReport(); }
    std::unique_ptr<RecordingCanvas> Draw(const QStringList& Lines) {
        for (const QString& l : Lines)
            AddCommand(l);
        auto c = std::make_unique<RecordingCanvas>();
        RenderPage(0, c.get());
        return c;
    }
    const TReportBarcode& Barcode() { return static_cast<TReportGraphicsDrawer*>(Graphics())->Barcode(); }
};

TEST(ReportBarcode, DefaultsOnA600DpiPrinter) {
    Page p;
    p.SetTarget(TOutputTarget::Printer);
    p.SetPrinterPxPerMm(600 / 25.4);
    auto c = p.Draw({"BCA"});
    const TReportBarcode& b = p.Barcode();
    EXPECT_EQ(b.Typ, bcCode39Extended);
    // 1 mm right of and 0.5 mm below (10, 10); 10 mm high; a narrow bar of 0.4 mm.
    EXPECT_EQ(b.Left, 260);
    EXPECT_EQ(b.Top, 248);
    EXPECT_EQ(b.Height, 236);
    EXPECT_EQ(b.Modul, 9);
    EXPECT_EQ(b.Angle, 0);
    const QStringList fills = c->Only("Fill");
    ASSERT_EQ(fills.size(), 1 + 3 * 5);
    const int length = (3 * 13 - 1) * 9;
    EXPECT_EQ(fills[0], QStringLiteral("Fill FFFFFF 260,248 %1,248 %1,484 260,484").arg(260 + length));
    // The start character: narrow bar, wide space, narrow bar, narrow space, wide bar.
    EXPECT_EQ(fills[1], QStringLiteral("Fill 000000 260,248 269,248 269,484 260,484"));
    EXPECT_EQ(fills[2], QStringLiteral("Fill 000000 287,248 296,248 296,484 287,484"));
    EXPECT_EQ(fills[3], QStringLiteral("Fill 000000 305,248 323,248 323,484 305,484"));
}

TEST(ReportBarcode, KindsHeightModuleAndTheExtraSpace) {
    Page p;
    p.SetScreenPxPerMm(96 / 25.4);
    p.SetZoom(60);
    // 0.2 mm at 60 % is 0.45 pixels: still drawn one pixel wide.
    p.Draw({"BP071502045", "TDO", "TL010x", "BC12"});
    const TReportBarcode& b = p.Barcode();
    EXPECT_EQ(b.Typ, bcCodeEAN128C);
    EXPECT_EQ(b.Modul, 0);
    EXPECT_EQ(b.Height, RoundEven(15 * 96 / 25.4 * 0.6));
    EXPECT_EQ(b.Angle, 45);
    // The cell under an over line left 0.5 mm extra space; X moved past the cell.
    EXPECT_EQ(b.Top, RoundEven((10 + 0.5 + 0.5) * 96 / 25.4 * 0.6));
    EXPECT_EQ(b.Left, RoundEven((10 + 10 + 1) * 96 / 25.4 * 0.6));
    EXPECT_EQ(b.SymbolWidth(), 4 * 11 + 13);
    Page q;
    q.Draw({"BP000000", "BCx"});
    EXPECT_EQ(q.Barcode().Typ, bcCode39Extended);
    EXPECT_EQ(q.BarcodeModule(), 0.4);
}

TEST(ReportBarcode, TurnsCounterClockwiseAroundItsCorner) {
    TReportBarcode b;
    b.Typ = bcCodeEAN128B;
    b.Text = QStringLiteral("x");
    b.Left = 100;
    b.Top = 200;
    b.Height = 30;
    b.Modul = 2;
    const int length = b.SymbolWidth();
    const struct {
        int Angle;
        QString Background;
    } cases[] = {
        {90, QStringLiteral("Fill FFFFFF 100,200 100,%1 130,%1 130,200").arg(200 - length)},
        {180, QStringLiteral("Fill FFFFFF 100,200 %1,200 %1,170 100,170").arg(100 - length)},
        {-90, QStringLiteral("Fill FFFFFF 100,200 100,%1 70,%1 70,200").arg(200 + length)},
    };
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        b.Angle = c.Angle;
        b.DrawOn(canvas);
        ASSERT_FALSE(canvas.Ops.isEmpty());
        EXPECT_EQ(canvas.Ops.first(), c.Background) << c.Angle;
    }
}

TEST(ReportBarcode, NothingForATextTheKindCannotHoldAndNothingInTextMode) {
    Page p;
    auto c = p.Draw({"BCÄrger"});
    EXPECT_TRUE(c->Only("Fill").isEmpty());
    Page t;
    t.SetTarget(TOutputTarget::MailText);
    EXPECT_TRUE(t.Draw({"BC1"})->Ops.isEmpty());
}

} // namespace
