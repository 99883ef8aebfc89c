// A report rendered as the text of a mail: every page drawn in text mode onto the grid
// of 100 columns per 210 mm and 70 lines per 297 mm.
#include "acquisition/reports/ReportEngine.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Stores the lines and renders every page in text mode, as the mail button does.
QStringList MailText(const QStringList& Lines) {
    TReportEngine r;
    r.ResetReport();
    for (const QString& l : Lines)
        r.AddCommand(l);
    TReportLoop loop;
    return r.RenderMailText(loop);
}

QString Blanks(int n) {
    return QString(n, u' ');
}

TEST(TextGrid, FirstLinesOfThePagesAndTheColumnsOfFreeText) {
    const QStringList t = MailText({"T+Hello", "T+x", "PG", "T+zwei"});
    ASSERT_EQ(t.size(), 73);
    // Top margin 10 mm: line 2 on page 0, line 72 on page 1; X = 10 mm is column 5, and
    // after "T+Hello" X is 24.7 mm, column 12.
    EXPECT_EQ(t[2], Blanks(4) + "Hello  x");
    EXPECT_EQ(t[72], Blanks(4) + "zwei");
    for (int i : {0, 1, 3, 71})
        EXPECT_TRUE(t[i].isEmpty()) << i;
}

TEST(TextGrid, CellsBlankTheirColumnsBeforeTheirText) {
    const QString hashes(40, u'#');
    // TL030 at X = 27 mm: column 13, 14 columns blanked, the text from column 13.
    EXPECT_EQ(MailText({"T+" + hashes, "XX017", "TL030abc"}).value(2),
              Blanks(4) + QString(8, u'#') + "abc" + Blanks(11) + QString(18, u'#'));
    // A long left-aligned text runs on; the next cell's blanking erases it there.
    EXPECT_EQ(MailText({"TL030abcdefghijklmnopqrst", "TL030x"}).value(2),
              Blanks(4) + "abcdefghijklmn" + "x" + Blanks(13));
}

TEST(TextGrid, CentredAndRightAlignedTextsStayInTheirColumns) {
    const struct {
        const char* Lines[2];
        QString Want;
    } cases[] = {
        // 20 mm are 10 columns, 5 to 14.
        {{"TR020x"}, Blanks(13) + "x"},
        {{"TM020abc"}, Blanks(7) + "abc" + Blanks(4)},
        // Longer than the cell (10 mm, 5 columns): the end, or the middle, as on paper.
        {{"TR010abcdefghij"}, Blanks(4) + "fghij"},
        {{"TM010abcdefg"}, Blanks(4) + "bcdef"},
        // A cell of no width shows nothing.
        {{"TR000abc"}, Blanks(4)},
        // A right-aligned text longer than its cell at column 1 starts there, not before.
        {{"XX-08", "TR030abcdefghijklmnopqrst"}, "ghijklmnopqrst"},
    };
    for (const auto& c : cases) {
        QStringList lines;
        for (const char* l : c.Lines)
            if (l) lines << QLatin1String(l);
        EXPECT_EQ(MailText(lines).value(2), c.Want) << c.Lines[0];
    }
}

TEST(TextGrid, NewLinesAndVerticalMoves) {
    // One grid line per "NL" whatever the font; "Y+" moves Y but not the grid line,
    // "YY" sets the grid line from the new position (60 mm: line 14).
    const QStringList t = MailText(
        {"ZE012   Arial", "T+a", "NL", "ZE008   Arial", "T+b", "NL", "T+c", "Y+050", "T+d", "YY050", "T+e"});
    ASSERT_EQ(t.size(), 15);
    EXPECT_EQ(t[2], Blanks(4) + "a");
    EXPECT_EQ(t[3], Blanks(4) + "b");
    EXPECT_EQ(t[4], Blanks(4) + "c  d");
    EXPECT_EQ(t[14], Blanks(10) + "e");
}

TEST(TextGrid, OutsideTheGridNothingIsWritten) {
    // X = 1 mm is column 0.
    EXPECT_TRUE(MailText({"ML001", "T+z"}).isEmpty());
    // Pages 0 to 9 start at lines 2, 72, ..., 632; page 10 at 702, beyond the grid.
    QStringList lines;
    for (int page = 0; page <= 10; ++page)
        lines << QStringLiteral("T+p%1").arg(page) << QStringLiteral("PG");
    const QStringList t = MailText(lines);
    ASSERT_EQ(t.size(), 633);
    EXPECT_EQ(t[632], Blanks(4) + "p9");
    // Beyond column 100 a text does not start; one that starts before it is cut at 255.
    EXPECT_TRUE(MailText({"XX202", "T+x"}).isEmpty());
    EXPECT_EQ(MailText({"XX198", "T+" + QString(300, u'y')}).value(2).size(), 255);
}

} // namespace
