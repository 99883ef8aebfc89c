// The chart drawing on a recording canvas of a fixed size: value axes, the time grid
// with its doubling and labels, the curves walking the table page by page, points far
// off their scale cut at the plot's border, the row limit, the mixed-units warning and the thinning of dense
// curves.
#include "acquisition/reports/ChartDrawing.h"
#include "platform/dbf/DbfTable.h"
#include "tests/reports/ChartTestSupport.h"
#include "tests/reports/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using charttest::Records;
using charttest::Row;
using charttest::TRecord;
using charttest::WriteTable;

namespace {

class ChartDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { ResetChartState(); }

    // Draws page `page` of scale `timeIndex` on a W x H canvas from a table of `level`.
    TChartState Draw(int W, int H, const QList<TChartRow>& rows, int timeIndex, int page,
                     const QList<TRecord>& records = {}, int level = 1, bool german = true) {
        const QString path = Dir.filePath(QStringLiteral("chart%1.dbf").arg(++FTables));
        WriteTable(path, level, records);
        TDbfTable table;
        table.Open(path, true);
        Canvas = std::make_unique<RecordingCanvas>();
        TChartState state;
        DrawChart(*Canvas, W, H, table, rows, timeIndex, page, german, state);
        return state;
    }

    // The lines drawn with the pen of width 2 (the curves), in order.
    QStringList CurveLines() const {
        QStringList l;
        bool curve = false;
        for (const QString& op : Canvas->Ops) {
            if (op.startsWith("Pen ")) curve = op.startsWith("Pen 2 ");
            if (curve && op.startsWith("Line ")) l << op;
        }
        return l;
    }

    // "Text" operations as "y text", and whether each is right-aligned in its strip.
    QStringList Texts(int fromX, int toX) const {
        QStringList l;
        static const QRegularExpression re(QStringLiteral("^Text (-?\\d+),(-?\\d+) (.*)$"));
        for (const QString& op : Canvas->Ops) {
            const auto m = re.match(op);
            if (m.hasMatch() && m.captured(1).toInt() >= fromX && m.captured(1).toInt() < toX)
                l << m.captured(2) + u' ' + m.captured(3);
        }
        return l;
    }

    QTemporaryDir Dir;
    std::unique_ptr<RecordingCanvas> Canvas = std::make_unique<RecordingCanvas>();
    int FTables = 0;
};

// Every op of `expected` occurs in `ops`, in this order.
::testing::AssertionResult InOrder(const QStringList& ops, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& e : expected) {
        at = ops.indexOf(e, at);
        if (at < 0) return ::testing::AssertionFailure() << "missing in order: " << e.toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ChartDrawingTest, AxesOnA180PixelSurface) {
    const TChartState st = Draw(
        400, 180,
        {Row(1, "O2", 0, 25, 0x0000FF), Row(3, "", 0, 500, 0x00FF00), Row(3, "CO", 0, 0, 0xFF0000, "ppm")}, 1,
        1);
    // The unnamed row paints its strip but takes no room: the third axis lies on it.
    EXPECT_EQ(st.AxesWidth, 60);
    EXPECT_TRUE(InOrder(Canvas->Ops, {"Rect 0,0 30,180", "Rect 30,0 60,180", "Rect 30,0 60,180",
                                      "Rect 60,20 400,161", "Rect 60,161 400,180", "Rect 60,0 400,20"}));
    // 14 pixels per tenth is below 15: ticks 28 pixels and two tenths apart, five of them.
    EXPECT_TRUE(InOrder(Canvas->Ops,
                        {"Pen 1 solid 0000FF", "Line 0,160 30,160", "Line 0,132 30,132", "Line 0,104 30,104",
                         "Line 0,76 30,76", "Line 0,48 30,48", "Line 30,160 60,160", "Line 30,48 60,48"}));
    EXPECT_FALSE(Canvas->Ops.contains("Line 0,20 30,20"));
    EXPECT_EQ(Texts(0, 30),
              (QStringList{"146 0,00", "118 5,00", "90 10,00", "62 15,00", "34 20,00", "0 O2", "14 V%"}));
    // Bis 0 is the scale 0 to 1 with three decimals.
    EXPECT_EQ(Texts(30, 58),
              (QStringList{"146 0,000", "118 0,200", "90 0,400", "62 0,600", "34 0,800", "0 CO", "14 ppm"}));
    // Right-aligned with a margin of 2 in the 30-pixel strip.
    RecordingCanvas measure;
    measure.SetFont(ChartFontName, 8, ChartPixelsPerInch, {});
    const QString ten = QStringLiteral("10,00");
    EXPECT_TRUE(Canvas->Ops.contains(QStringLiteral("Text %1,90 10,00").arg(28 - measure.TextWidth(ten))));
    EXPECT_TRUE(Canvas->Ops.contains("Font 'Liberation Sans' 8pt 96dpi"));
}

TEST_F(ChartDrawingTest, GridDoublesOnNarrowPlotsAndLabelsThePage) {
    struct Case {
        int W;
        int Page;
        QList<int> LineX;
        QStringList Labels;
    };
    // "5 min": 20 divisions of 0.25 min; no rows, so the plot is the whole width.
    const Case cases[] = {
        {400,
         1,
         {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 320, 340, 360, 380},
         {}},
        {280,
         1,
         {0, 28, 56, 84, 112, 140, 168, 196, 224, 252},
         {"0,0", "0,5", "1,0", "1,5", "2,0", "2,5", "3,0", "3,5", "4,0", "4,5"}},
        {140, 1, {0, 28, 56, 84, 112}, {"0", "1", "2", "3", "4"}},
        {140, 2, {0, 28, 56, 84, 112}, {"5", "6", "7", "8", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.W);
        const TChartState st = Draw(c.W, 140, {}, 0, c.Page);
        EXPECT_EQ(st.AxesWidth, 0);
        QStringList vertical, labels;
        for (int x : c.LineX) {
            vertical << QStringLiteral("Line %1,20 %1,120").arg(x);
            labels << QStringLiteral("Text %1,122 ").arg(x - 2);
        }
        static const QRegularExpression upright(QStringLiteral("^Line (\\d+),20 \\1,120$"));
        EXPECT_EQ(Canvas->Ops.filter(upright), vertical);
        QStringList drawnLabels;
        for (const QString& op : Canvas->Only("Text "))
            drawnLabels << op;
        ASSERT_EQ(drawnLabels.size(), labels.size());
        for (int i = 0; i < int(labels.size()); ++i) {
            EXPECT_TRUE(drawnLabels[i].startsWith(labels[i])) << drawnLabels[i].toStdString();
            if (!c.Labels.isEmpty()) {
                EXPECT_EQ(drawnLabels[i].mid(labels[i].size()), c.Labels[i]);
            }
        }
        // Ten grid rows, from the plot's top edge down; no curve at all without rows.
        for (int y = 20; y < 120; y += 10)
            EXPECT_TRUE(Canvas->Ops.contains(QStringLiteral("Line 0,%1 %2,%1").arg(y).arg(c.W))) << y;
        EXPECT_TRUE(CurveLines().isEmpty());
        EXPECT_TRUE(Canvas->Only("Pen 2").isEmpty());
    }
}

// However the plot's width divides, the grid has exactly its divisions (none at the
// page's end, where the sum of the steps used to fall a hair short of the right edge),
// and every time label lies whole on the surface.
TEST_F(ChartDrawingTest, TimeLabelsAreTheDivisionsAndWholeOnTheSurface) {
    RecordingCanvas measure;
    measure.SetFont(ChartFontName, 8, ChartPixelsPerInch, {});
    static const QRegularExpression text(QStringLiteral("^Text (-?\\d+),\\d+ (.*)$"));
    const struct {
        int TimeIndex;
        int Labels;
    } scales[] = {{0, 20}, {1, 15}, {4, 10}};
    for (const auto& scale : scales)
        for (int w = 310; w <= 1400; w += 7) {
            SCOPED_TRACE(QStringLiteral("scale %1 width %2").arg(scale.TimeIndex).arg(w).toStdString());
            Draw(w, 140, {}, scale.TimeIndex, 1);
            const QStringList labels = Canvas->Only("Text ");
            ASSERT_EQ(labels.size(), scale.Labels) << labels.join(u'|').toStdString();
            for (const QString& op : labels) {
                const auto m = text.match(op);
                ASSERT_TRUE(m.hasMatch()) << op.toStdString();
                EXPECT_LE(m.captured(1).toInt() + measure.TextWidth(m.captured(2)), w) << op.toStdString();
            }
        }
}

TEST_F(ChartDrawingTest, CurveStartsAtTheLeftEdgeAndEachPageOnItsOwn) {
    // "30 min" on a plot of 300 pixels: 60 s records lie 10 pixels apart; the first
    // record's own duration does not move it.
    QList<TRecord> records = Records(100, 60, [](int i) { return (i % 5) * 5.0; });
    records[0]["DAUER"] = "999";
    const auto y = [](int i) { return 120 - (i % 5) * 20; };
    const QList<TChartRow> rows{Row(1, "O2", 0, 25, 0x0000FF)};

    Draw(330, 140, rows, 1, 1, records);
    QStringList page1;
    for (int k = 1; k <= 30; ++k)
        page1 << QStringLiteral("Line %1,%2 %3,%4").arg(20 + 10 * k).arg(y(k - 1)).arg(30 + 10 * k).arg(y(k));
    const QStringList drawn1 = CurveLines();
    ASSERT_EQ(drawn1.size(), 30);
    EXPECT_EQ(drawn1, page1);
    EXPECT_TRUE(Canvas->Ops.contains("Pen 2 solid 0000FF"));

    Draw(330, 140, rows, 1, 2, records);
    const QStringList drawn2 = CurveLines();
    ASSERT_FALSE(drawn2.isEmpty());
    // Record 30 starts the line at the left edge; nothing reaches back to page 1.
    EXPECT_EQ(drawn2.first(), QStringLiteral("Line 30,%1 40,%2").arg(y(30)).arg(y(31)));
    for (const QString& l : drawn2)
        EXPECT_FALSE(l.startsWith("Line 20,")) << l.toStdString();
    EXPECT_EQ(drawn2.size(), 30);

    // Past the last record: axes and grid only.
    Draw(330, 140, rows, 1, 5, records);
    EXPECT_TRUE(CurveLines().isEmpty());
    EXPECT_FALSE(Canvas->Only("Rect 30,20 330,121").isEmpty());
}

TEST_F(ChartDrawingTest, CurveOffItsScaleLeavesThePlotAtTheBorderWithItsTrueSlope) {
    // O2 on 0 to 25 over a plot of 300 x 100 pixels, "30 min": records 10 pixels
    // apart, y = 120 - 4 v. The curve goes above the scale, comes back, dips below it,
    // and stays above it for three records.
    const double o2[] = {20, 30, 20, 4, -6, 4, 30, 30, 30, 20};
    QList<TRecord> records = Records(10, 60, [&](int i) { return o2[i]; });
    Draw(330, 140, {Row(1, "O2", 0, 25, 0x0000FF)}, 1, 1, records);
    EXPECT_EQ(CurveLines(),
              (QStringList{"Line 30,40 35,20", "Line 45,20 50,40", "Line 50,40 60,104", "Line 60,104 64,120",
                           "Line 76,120 80,104", "Line 80,104 88,20", "Line 115,20 120,40"}));

    // On a real painter: nothing of the curve in the bands above and below the plot,
    // nothing along the top edge where the values stay above the scale, and the
    // crossings where the true slope puts them.
    const QString path = Dir.filePath(QStringLiteral("painted.dbf"));
    WriteTable(path, 1, records);
    TDbfTable table;
    table.Open(path, true);
    QImage image(330, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        TChartState state;
        DrawChart(canvas, 330, 140, table, {Row(1, "O2", 0, 25, 0x0000FF)}, 1, 1, true, state);
    }
    const QRgb red = qRgb(255, 0, 0);
    auto redIn = [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (image.pixel(x, y) == red) return true;
        return false;
    };
    EXPECT_FALSE(redIn(30, 0, 329, 17));
    EXPECT_FALSE(redIn(30, 123, 329, 139));
    EXPECT_FALSE(redIn(92, 17, 112, 24));
    EXPECT_TRUE(redIn(34, 19, 36, 22));
    EXPECT_TRUE(redIn(63, 117, 65, 120));
}

TEST_F(ChartDrawingTest, PointsFarOffTheirScaleConvertAndStayCut) {
    // A scale without span, a scale far too small for the values, and a record of a
    // duration that throws its point far beyond the page.
    const QList<TChartRow> rows{Row(1, "O2", 5, 5), Row(1, "O2", 0, 0.000002), Row(1, "O2", 1000, 2000)};
    QList<TRecord> records = Records(6, 60, [](int i) { return i % 2 ? 99999.0 : -99999.0; });
    records[5]["DAUER"] = "9999999999";
    const TChartState st = Draw(400, 140, rows, 1, 1, records);
    EXPECT_EQ(st.AxesWidth, 90);
    const QStringList lines = CurveLines();
    static const QRegularExpression re(QStringLiteral("^Line (-?\\d+),(-?\\d+) (-?\\d+),(-?\\d+)$"));
    for (const QString& l : lines) {
        const auto m = re.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        for (int i : {1, 3}) {
            EXPECT_GE(m.captured(i).toInt(), 90) << l.toStdString();
            EXPECT_LE(m.captured(i).toInt(), 400) << l.toStdString();
        }
        for (int i : {2, 4}) {
            EXPECT_GE(m.captured(i).toInt(), 20) << l.toStdString();
            EXPECT_LE(m.captured(i).toInt(), 120) << l.toStdString();
        }
        // Only the scale without span lies along an edge.
        EXPECT_FALSE(m.captured(2) == m.captured(4) && m.captured(2) != "120") << l.toStdString();
    }
    // The scale without span lies on the bottom edge up to the right edge; the others
    // cross the plot steeply between their records, four times each.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList{"Line 90,120 100,120", "Line 100,120 111,120", "Line 111,120 121,120",
                           "Line 121,120 131,120", "Line 131,120 400,120"}));
    for (const QString& l : lines.mid(5)) {
        const auto m = re.match(l);
        EXPECT_LE(std::abs(m.captured(1).toInt() - m.captured(3).toInt()), 1) << l.toStdString();
        EXPECT_EQ(std::abs(m.captured(2).toInt() - m.captured(4).toInt()), 100) << l.toStdString();
    }
}

TEST_F(ChartDrawingTest, AxisCaptionsStayApartInTheirStrips) {
    // Names and units wider than a strip in the normal face at 8 pt: each is drawn
    // inside its own strip with room to the next, so "CO" and "TGAS" never read "COTGAS".
    const QList<TChartRow> rows{Row(3, "CO", 0, 500, 0x0000FF, "mg/m3"),
                                Row(9, "TGAS", 0, 300, 0x800080, "°C"), Row(10, "Lambda", 0, 5, 0x008000, ""),
                                Row(2, "CO2", 0, 25, 0xFF0000, "V%"),
                                Row(11, "Wirkungsgradverlust", 0, 100, 0x000080, "%")};
    const TChartState st = Draw(600, 200, rows, 1, 1);
    ASSERT_EQ(st.AxesWidth, 150);
    RecordingCanvas measure;
    static const QRegularExpression font(QStringLiteral("^Font '([^']*)' (\\d+)pt 96dpi$"));
    static const QRegularExpression text(QStringLiteral("^Text (-?\\d+),(0|14) (.*)$"));
    static const QRegularExpression clipped(
        QStringLiteral("^TextRect \\[(-?\\d+),(0|14) (-?\\d+),\\d+\\] .*$"));
    int captions = 0;
    for (const QString& op : Canvas->Ops) {
        if (const auto m = font.match(op); m.hasMatch())
            measure.SetFont(m.captured(1), m.captured(2).toInt(), 96, {});
        int left = 0, right = 0;
        if (const auto m = text.match(op); m.hasMatch()) {
            left = m.captured(1).toInt();
            right = left + measure.TextWidth(m.captured(3));
        } else if (const auto c = clipped.match(op); c.hasMatch()) {
            left = c.captured(1).toInt();
            right = c.captured(3).toInt();
        } else {
            continue;
        }
        if (left >= st.AxesWidth) continue; // the time labels
        const int strip = 30 * (captions / 2);
        EXPECT_GE(left, strip + 2) << op.toStdString();
        EXPECT_LE(right, strip + 28) << op.toStdString();
        ++captions;
    }
    EXPECT_EQ(captions, 10);
}

TEST_F(ChartDrawingTest, TenRowsDrawEightAxesAndCurves) {
    QList<TChartRow> rows;
    for (int i = 0; i < 10; ++i)
        rows << Row(1 + i, QStringLiteral("R%1").arg(i), 0, 100, 0x010101 * (i + 1));
    const TChartState st = Draw(600, 200, rows, 1, 1, Records(3, 60, [](int) { return 1.0; }), 2);
    EXPECT_EQ(st.AxesWidth, 240);
    QStringList pens;
    for (int i = 0; i < 8; ++i)
        pens << QStringLiteral("Pen 2 solid %1").arg(uint(0x010101 * (i + 1)), 6, 16, QChar(u'0'));
    EXPECT_EQ(Canvas->Only("Pen 2"), pens);
    EXPECT_EQ(CurveLines().size(), 16);
    EXPECT_TRUE(Texts(210, 240).contains("0 R7"));
    EXPECT_TRUE(Texts(0, 600).filter(" R8").isEmpty());
}

TEST_F(ChartDrawingTest, MixedUnitsWarning) {
    struct Case {
        const char* Name;
        int Level;
        QStringList Units;
        QStringList References;
        bool WithRows;
        bool German;
        QString Warning; // "" for none
    };
    const QString german = "ACHTUNG : In der Datei befinden sich gemischte Einheiten ppm,mg, mg bezogen";
    const QString english = "ATTENTION : Mixed Units in file, ppm,mg, mg referrenced";
    const Case cases[] = {
        {"level 3, mixed", 3, {"ppm", "ppm", "mg/m3"}, {}, true, true, german},
        {"level 3, mixed, English", 3, {"ppm", "mg/m3", "ppm"}, {}, true, false, english},
        {"level 3, one unit", 3, {"ppm", "ppm", "ppm"}, {}, true, true, ""},
        {"level 4, reference differs", 4, {"ppm", "ppm", "ppm"}, {"3", "3", "8"}, true, true, german},
        {"level 3, mixed, no rows", 3, {"ppm", "mg/m3", "mg/m3"}, {}, false, true, ""},
        // "5 min" on 300 pixels: records 60 s apart fill the page with six; the odd one is later.
        {"level 3, mixed after the page",
         3,
         {"ppm", "ppm", "ppm", "ppm", "ppm", "ppm", "ppm", "mg/m3"},
         {},
         true,
         true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<TRecord> records;
        for (int i = 0; i < c.Units.size(); ++i) {
            TRecord r{{"DAUER", "60"}, {"O2", "3"}, {"EINHEITTOX", c.Units[i]}};
            if (!c.References.isEmpty()) r["BEZUGO2"] = c.References[i];
            records << r;
        }
        const QList<TChartRow> rows = c.WithRows ? QList<TChartRow>{Row(1, "O2", 0, 25)} : QList<TChartRow>{};
        const TChartState st = Draw(330, 140, rows, 0, 1, records, c.Level, c.German);
        EXPECT_EQ(st.MixedUnits, !c.Warning.isEmpty());
        if (c.Warning.isEmpty()) {
            EXPECT_TRUE(Canvas->Only("Font 'Liberation Sans' 12pt").isEmpty());
        } else {
            EXPECT_TRUE(InOrder(Canvas->Ops, {"Font 'Liberation Sans' 12pt 96dpi", "PenColor 0000FF",
                                              "Brush 00FFFF", "Text 30,2 " + c.Warning}));
            EXPECT_EQ(Canvas->Ops.last(), "Text 30,2 " + c.Warning);
        }
    }
}

TEST_F(ChartDrawingTest, DenseCurveKeepsEveryColumnsExtent) {
    // 1800 one-second records on "30 min" across 100 pixels: 18 records per column,
    // alternating between the scale's ends.
    const QList<TRecord> records = Records(1800, 1, [](int i) { return i % 2 ? 25.0 : 0.0; });
    Draw(130, 140, {Row(1, "O2", 0, 25)}, 1, 1, records);
    const QStringList lines = CurveLines();
    EXPECT_LT(lines.size(), 500);
    static const QRegularExpression re(QStringLiteral("^Line (\\d+),(\\d+) (\\d+),(\\d+)$"));
    QMap<int, QPair<int, int>> extent; // column -> lowest and highest y reached
    for (const QString& l : lines) {
        const auto m = re.match(l);
        ASSERT_TRUE(m.hasMatch());
        for (int i : {1, 3}) {
            const int x = m.captured(i).toInt();
            const int y = m.captured(i + 1).toInt();
            auto it = extent.find(x);
            if (it == extent.end())
                extent.insert(x, {y, y});
            else
                *it = {std::min(it->first, y), std::max(it->second, y)};
        }
    }
    for (int x = 30; x < 130; ++x) {
        ASSERT_TRUE(extent.contains(x)) << x;
        EXPECT_EQ(extent[x], qMakePair(20, 120)) << x;
    }
}

} // namespace
