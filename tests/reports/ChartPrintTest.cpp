// The chart printout as report command lines: line for line on a small fixture, the
// labels of other scales and pages, curves off their scale cut at the plot's border,
// and points far off it that must keep every field of their line in place.
#include "acquisition/reports/ChartPrint.h"
#include "platform/dbf/DbfTable.h"
#include "tests/reports/ChartTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using charttest::Records;
using charttest::Row;
using charttest::TRecord;
using charttest::WriteTable;

namespace {

class ChartPrintTest : public ::testing::Test {
protected:
    QStringList Print(const QList<TChartRow>& rows, int timeIndex, int page, const QList<TRecord>& records,
                      bool mixed = false, int level = 1) {
        const QString path = Dir.filePath(QStringLiteral("Anlage%1.dbf").arg(++FTables));
        WriteTable(path, level, records);
        TDbfTable table;
        table.Open(path, true);
        return ChartPrintLines(table, rows, timeIndex, page, QStringLiteral("Anlage.dbf"), mixed);
    }
    QTemporaryDir Dir;
    int FTables = 0;
};

// The X fields of the 16 divisions of "30 min" behind one 10 mm axis.
const QStringList ThirtyMinuteX{" 100", " 267", " 433", " 600", " 767", " 933", "1100", "1267",
                                "1433", "1600", "1767", "1933", "2100", "2267", "2433", "2600"};

TEST_F(ChartPrintTest, OneO2RowOnThirtyMinutesLineForLine) {
    const QList<TRecord> records{
        {{"DAUER", "60"}, {"O2", "20.9"}}, {{"DAUER", "60"}, {"O2", "10"}}, {{"DAUER", "60"}, {"O2", "0"}}};
    const QStringList lines = Print({Row(1, "O2", 0, 25, 255)}, 1, 1, records);

    QStringList expected{"ORL", "YY 10", "ZE012   Arial", "T+Anlage.dbf", "ZE008   Arial", "LW005       255"};
    const QStringList ticks{"1300", "1200", "1100", "1000", " 900", " 800",
                            " 700", " 600", " 500", " 400", " 300"};
    const QStringList labelY{"1260", "1160", "1060", " 960", " 860", " 760",
                             " 660", " 560", " 460", " 360", " 260"};
    const QStringList values{"0,00",  "2,50",  "5,00",  "7,50",  "10,00", "12,50",
                             "15,00", "17,50", "20,00", "22,50", "25,00"};
    for (int i = 0; i < 11; ++i)
        expected << "XY   0" + ticks[i] << "LH010"
                 << "XY   0" + labelY[i] << "TR010" + values[i];
    expected << "XY   0 180"
             << "TR010O2"
             << "XY   0 220"
             << "TR010V%";
    expected << "LW002  12632256";
    for (const QString& x : ThirtyMinuteX)
        expected << "XY" + x + " 300"
                 << "LV100";
    for (const char* y :
         {" 300", " 400", " 500", " 600", " 700", " 800", " 900", "1000", "1100", "1200", "1300"})
        expected << "XY 100" + QString(y) << "LH250,000";
    expected << "LW001"
             << "ZE008   Arial";
    for (int i = 0; i < 16; ++i)
        expected << "XY" + ThirtyMinuteX[i] + "1310"
                 << "T+" + QString::number(2 * i);
    expected << "XY25001370"
             << "T+min";
    // The curve: 8 1/3 mm per record; 20.9 of 25 is 84 mm up.
    expected << "LW005       255"
             << "XY 100 460"
             << "LL 183 900"
             << "LL 2671300";
    EXPECT_EQ(lines, expected);
}

TEST_F(ChartPrintTest, WarningNamelessRowAndMissingQa) {
    const QList<TRecord> records = Records(2, 60, [](int) { return 5.0; });
    const QStringList lines = Print({Row(13, "", 0, 10, 0x00FF00)}, 1, 1, records, true);
    // The warning follows the title; the nameless row writes its font and pen, no axis.
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines.mid(0, 9),
              (QStringList{"ORL", "YY 10", "ZE012   Arial", "T+Anlage.dbf", "ZE012b  ",
                           "T+     ACHTUNG : In der Datei befinden sich ppm und mg - Konzentrationen",
                           "ZE008   Arial", "LW005     65280", "LW002  12632256"}));
    // With no axis the plot starts at 0; a table without QA draws Qa flat at 0.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"LW005     65280", "XY   01300", "LL  871300"}));
}

TEST_F(ChartPrintTest, ScalesAndPagesLabelTheirTime) {
    struct Case {
        int TimeIndex;
        int Page;
        QStringList FirstAndThird;
        int Labels;
        QString Unit;
    };
    const Case cases[] = {
        {3, 1, {"T+0,0", "T+0,2"}, 21, "T+Std"},
        {6, 1, {"T+0", "T+2"}, 25, "T+Std"},
        {0, 3, {"T+10,0", "T+10,5"}, 21, "T+min"},
        {1, 3, {"T+60", "T+64"}, 16, "T+min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TimeIndex);
        const QStringList lines = Print({Row(1, "O2", 0, 25)}, c.TimeIndex, c.Page, {});
        QStringList labels;
        for (int i = int(lines.indexOf("LW001")); i < lines.size(); ++i)
            if (lines[i].startsWith("T+")) labels << lines[i];
        ASSERT_EQ(labels.size(), c.Labels + 1);
        EXPECT_EQ((QStringList{labels[0], labels[2]}), c.FirstAndThird);
        EXPECT_EQ(labels.last(), c.Unit);
        EXPECT_EQ(lines.count("LV100"), c.Labels);
    }
}

// The point lines of the curves: those after the time unit's label.
QStringList CurvePoints(const QStringList& lines) {
    QStringList points;
    for (qsizetype i = lines.indexOf("T+min") + 1; i < lines.size(); ++i)
        if (lines[i].startsWith("XY") || lines[i].startsWith("LL") || lines[i].startsWith("LW"))
            points << lines[i];
    return points;
}

TEST_F(ChartPrintTest, CurveOffItsScaleIsCutAtThePlotBorderWithItsTrueSlope) {
    // O2 on 0 to 25, "30 min" behind one axis: records 8 1/3 mm apart, y = 130 - 4 v.
    // Above the scale, back, below it, straight across to above, and back again.
    const double o2[] = {20, 30, 20, -5, 30, 30, 20};
    const QStringList lines =
        Print({Row(1, "O2", 0, 25, 255)}, 1, 1, Records(7, 60, [&](int i) { return o2[i]; }));
    EXPECT_EQ(CurvePoints(lines),
              (QStringList{"LW005       255", "XY 100 500", "LL 142 300", "XY 225 300", "LL 267 500",
                           "LL 3331300", "XY 3621300", "LL 421 300", "XY 558 300", "LL 600 500"}));
}

TEST_F(ChartPrintTest, FarPointsKeepEveryFieldInPlace) {
    // Values far above and below the scale, a scale without span, and a duration
    // that throws the last point far past the right edge.
    QList<TRecord> records = Records(4, 60, [](int i) { return i % 2 ? 99999.0 : -99999.0; });
    records[3]["DAUER"] = "9999999999";
    const QStringList lines = Print({Row(1, "O2", 0, 25), Row(1, "O2", 7, 7)}, 1, 1, records);
    QStringList points = CurvePoints(lines);
    points.removeIf([](const QString& p) { return p.startsWith("LW"); });
    for (const QString& p : points) {
        ASSERT_EQ(p.size(), 10) << p.toStdString();
        const double x = p.mid(2, 4).trimmed().toInt() / 10.0;
        const double y = p.mid(6, 4).trimmed().toInt() / 10.0;
        EXPECT_GE(x, 19.0) << p.toStdString();
        EXPECT_LE(x, 260.0) << p.toStdString();
        EXPECT_GE(y, 30.0) << p.toStdString();
        EXPECT_LE(y, 130.0) << p.toStdString();
    }
    // Steep crossings between the records; the scale without span on the bottom edge,
    // its last segment cut at the right edge.
    EXPECT_EQ(points, (QStringList{"XY 2401300", "LL 240 300", "XY 320 300", "LL 3201300", "XY 2001300",
                                   "LL 2801300", "LL 3601300", "LL26001300"}));
}

} // namespace
