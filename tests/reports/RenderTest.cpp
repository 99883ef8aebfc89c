// Drawing stored pages onto a recording canvas: pixel positions, cells, pens, fonts
// and the text-mode hand-over, at 96 dpi and 80 % unless a test says otherwise.
#include "acquisition/reports/ReportEngine.h"
#include "acquisition/reports/ReportHooks.h"
#include "tests/reports/RecordingCanvas.h"
#include "tests/support/TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

// Screen at 96 dpi and 80 % zoom, so one millimetre is K = 96 / 25.4 × 0.8 ≈ 3.024 pixels; the
// expected pixels in these tests are worked out with this K.
struct Preview : TReportEngine {
    Preview() {
        ResetReport();
        SetScreenPxPerMm(96 / 25.4);
        SetZoom(80);
    }
    // Stores the lines and draws page Page.
    std::unique_ptr<RecordingCanvas> Draw(const QStringList& Lines, int Page = 0) {
        // Lines are stored in the order given, added to whatever the engine already holds; Redraw
        // renders again without storing anything new.
        for (const QString& l : Lines)
            AddCommand(l);
        return Redraw(Page);
    }
    std::unique_ptr<RecordingCanvas> Redraw(int Page = 0) {
        auto c = std::make_unique<RecordingCanvas>();
        // The current page is set before rendering, so output that depends on the page, such as
        // "PN", refers to the page being drawn.
        SetCurrentPage(Page);
        RenderPage(Page, c.get());
        return c;
    }
};

TEST(ReportRendering, PreviewPixelsAt96DpiAnd80Percent) {
    // (Storing "LH" leaves 0.5 mm extra space for the text of the same page, so the
    // line and the text are drawn from two reports.)
    Preview r;
    auto c = r.Draw({"T+Hello"});
    // The page starts with its own "TD    " and "ZE010   Arial": 10 points at 80 % are 8.
    EXPECT_EQ(c->Ops.first(), QStringLiteral("Font 'Arial' 8pt 96dpi"));
    // The text at 11 mm starts at 33, its top at 10.5 mm.
    EXPECT_THAT(c->Only("Text"), ElementsAre(QStringLiteral("Text 33,32 Hello")));
    // A line end at 10 mm: round(10 × 3.024 + 1) = 31.
    Preview s;
    // The line runs from 10 mm to 20 mm: its end is round(20 × 3.024 + 1) = round(61.47) = 61.
    EXPECT_THAT(s.Draw({"LH010"})->Only("Line"), ElementsAre(QStringLiteral("Line 31,31 61,31")));
}

// At 600 dpi a millimetre is 23.62 pixels and no pixel is added: 10 mm gives 236, 20 mm gives 472,
// and the text at 11 mm gives 260; zoom does not apply, so the font stays at 10 points.
TEST(ReportRendering, PrinterPixelsHaveNoPreviewShift) {
    for (const char* line : {"LH010", "T+Hello"}) {
        Preview r;
        r.SetTarget(TOutputTarget::Printer);
        r.SetPrinterPxPerMm(600 / 25.4);
        auto c = r.Draw({QLatin1String(line)});
        EXPECT_EQ(c->Ops.first(), QStringLiteral("Font 'Arial' 10pt 600dpi"));
        if (line[0] == 'L')
            EXPECT_THAT(c->Only("Line"), ElementsAre(QStringLiteral("Line 236,236 472,236")));
        else
            EXPECT_THAT(c->Only("Text"), ElementsAre(QStringLiteral("Text 260,248 Hello")));
    }
}

TEST(ReportRendering, FontSizeIsRoundedAfterZooming) {
    Preview r;
    r.SetZoom(60);
    // The page's own 10 points at 60 % give 6; "ZE012b" gives 7.2, drawn at 7, in bold and with no
    // face named.
    auto c = r.Draw({"ZE008   Arial", "ZE012b  "});
    // 8 points at 60 % are 4.8, drawn at 5; an empty name keeps the face.
    EXPECT_THAT(c->Only("Font"),
                ElementsAre(QStringLiteral("Font 'Arial' 6pt 96dpi"),
                            QStringLiteral("Font 'Arial' 5pt 96dpi"), QStringLiteral("Font '' 7pt 96dpi b")));
    // The line height comes from the unzoomed 12 points of the last font: 12 / 2.83 × 1.3 mm.
    EXPECT_NEAR(r.Style(secBody).LineHeight, 12 / 2.83 * 1.3, 1e-9);
}

TEST(ReportRendering, FramedCellAndTheNextLine) {
    Preview r;
    // "TDLROU" frames the cell that follows and the bare "TD" ends the framing, so only the Hello
    // cell gets frame lines.
    auto c = r.Draw({"TDLROU", "TL030Hello", "NL", "TD", "T+x"});
    EXPECT_THAT(c->Only("TextRect"), ElementsAre(QStringLiteral("TextRect [30,30 122,48] 33,33 Hello")));
    // Four frame lines around 30 mm × (h + 0.5) mm.
    EXPECT_THAT(c->Only("Line"),
                ElementsAre(QStringLiteral("Line 31,31 122,31"), QStringLiteral("Line 31,47 122,47"),
                            QStringLiteral("Line 31,31 31,47"), QStringLiteral("Line 122,31 122,47")));
    // The next line starts h + 0.5 lower: round((15.094 + 0.5) × 3.024) = 47.
    EXPECT_THAT(c->Only("Text "), ElementsAre(QStringLiteral("Text 33,47 x")));
}

TEST(ReportRendering, TextBackgroundHoldsForOneCellExceptForRightCells) {
    Preview r;
    auto left = r.Draw({"TC255", "TL020x", "TL020y"});
    // "TC255" colours only the first cell; the brush is white (FFFFFF) again before the second
    // one.
    EXPECT_THAT(left->Only("Rect"), ElementsAre(QStringLiteral("Rect 31,31 93,46")));
    EXPECT_THAT(left->Only("Brush "),
                ElementsAre(QStringLiteral("Brush 0000FF"), QStringLiteral("Brush FFFFFF")));

    Preview s;
    auto right = s.Draw({"TC$FF00", "TR020x", "TR020y", "TL020z", "TL020w"});
    EXPECT_EQ(right->Only("Rect").size(), 3);
    // After right cells the colour is still set for the next cell, so x, y and z get coloured
    // rectangles and w gets none: three of four.
    EXPECT_EQ(right->Only("Brush 00FF00").size(), 3);
}

TEST(ReportRendering, CellWidthsOfZero) {
    Preview r;
    auto tl = r.Draw({"TL000Hello", "LH000"});
    RecordingCanvas measure;
    measure.SetFont(QStringLiteral("Arial"), 8, 96, {});
    const double K = 96 / 25.4 * 0.8;
    // The expected width is worked out the way the engine does it: text pixels divided by K and
    // rounded to whole millimetres.
    const int cell = RoundEven(measure.TextWidth(QStringLiteral("Hello")) / K);
    ASSERT_GT(cell, 0);
    // "TL" with width 0 takes the text's width in whole millimetres.
    EXPECT_THAT(tl->Only("Line"), ElementsAre(QStringLiteral("Line %1,31 %2,31")
                                                  .arg(RoundEven((10 + cell) * K + 1))
                                                  .arg(RoundEven((10 + cell) * K + 1))));
    // Right-aligned and centred cells of width 0 get a clip one pixel wide and leave X at 10 mm,
    // so the following line stays at pixel 31.
    for (const char* line : {"TR000Hello", "TM000Hello"}) {
        SCOPED_TRACE(line);
        Preview p;
        auto c = p.Draw({line, "LH000"});
        // No room for the text, and X stays.
        const QStringList cells = c->Only("TextRect");
        ASSERT_EQ(cells.size(), 1);
        EXPECT_TRUE(cells[0].startsWith(QStringLiteral("TextRect [30,30 31,"))) << cells[0].toStdString();
        EXPECT_THAT(c->Only("Line"), ElementsAre(QStringLiteral("Line 31,31 31,31")));
    }
}

TEST(ReportRendering, RightAndCentredCells) {
    Preview r;
    auto c = r.Draw({"TR030Hi", "TM030Hi"});
    RecordingCanvas measure;
    measure.SetFont(QStringLiteral("Arial"), 8, 96, {});
    const int tw = measure.TextWidth(QStringLiteral("Hi"));
    const double K = 96 / 25.4 * 0.8;
    // The right cell ends its text 1 mm inside the 40 mm edge, at RoundEven(39 K) minus the text
    // width; the centred cell starts at 40 mm and puts the text midway across its 30 mm, converted
    // back through K.
    EXPECT_THAT(c->Only("TextRect"),
                ElementsAre(QStringLiteral("TextRect [30,30 122,47] %1,32 Hi").arg(RoundEven(39 * K) - tw),
                            QStringLiteral("TextRect [121,30 213,47] %1,32 Hi")
                                .arg(RoundEven((40 + (30 - tw / K) / 2) * K))));
}

TEST(ReportRendering, MovesAndMarkers) {
    struct Case {
        QStringList Lines;
        QStringList Expected;
    };
    // "XX020" puts X at 30 mm: round(30 × 3.024 + 1) = 92. "YY050" puts Y at 60 mm, "MP" remembers
    // it, "Y+010" moves on and "RP" goes back, so the line lies at round(60 × 3.024 + 1) = 182
    // rather than at 213.
    const std::vector<Case> cases = {
        {{"X-2.5", "LH000"}, {"Line 25,31 25,31"}},
        {{"X+2.5", "LH000"}, {"Line 39,31 39,31"}},
        {{"XX020", "LH000"}, {"Line 92,31 92,31"}},
        {{"XY10002000"}, {}},
        {{"LP2", "XY10002000"},
         {"Line 331,633 337,633", "Line 337,633 337,639", "Line 337,639 331,639", "Line 331,639 331,633"}},
        {{"LL01000100"}, {"Line 31,31 61,61"}},
        {{"RA100005"}, {"Line 31,31 334,31", "Line 334,31 334,46", "Line 31,46 334,46", "Line 31,31 31,46"}},
        {{"RA10000050"},
         {"Line 31,31 334,31", "Line 334,31 334,46", "Line 31,46 334,46", "Line 31,31 31,46"}},
        {{"LV000"}, {"Line 31,31 31,45"}},
        {{"MT020", "LH000"}, {"Line 31,61 31,61"}},
        {{"ML020", "LH000"}, {"Line 61,31 61,31"}},
        {{"YY050", "MP", "Y+010", "RP", "LH000"}, {"Line 31,182 31,182"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Lines.join(u' ').toStdString());
        Preview r;
        auto c = r.Draw(k.Lines);
        EXPECT_EQ(c->Only("Line"), k.Expected);
    }
}

TEST(ReportRendering, Pens) {
    Preview r;
    // A capital D after the width dashes the pen and a small d does not; a number after the width
    // sets the colour, 12632256 being 0xC0C0C0.
    auto c = r.Draw({"LW005D", "LW005d", "LW002  12632256", "LW001"});
    EXPECT_THAT(c->Only("Pen"),
                ElementsAre(QStringLiteral("Pen 2 dash 000000"), QStringLiteral("Pen 2 solid 000000"),
                            QStringLiteral("Pen 1 solid C0C0C0"), QStringLiteral("Pen 0 solid 000000")));
}

TEST(ReportRendering, Rectangles) {
    Preview r;
    auto c = r.Draw({"RC255", "RE020010", "RF020"});
    // "RF" with height 0 takes the line height; afterwards the pen is black again.
    EXPECT_THAT(c->Ops,
                IsSupersetOf({QStringLiteral("Rect 31,31 92,61"), QStringLiteral("Rect 31,31 92,45")}));
    // After the framed rectangle the brush turns white again, then "RF" draws in RC's colour 255
    // and puts back the white brush and the black pen.
    const QStringList tail = c->Ops.mid(c->Ops.indexOf(QStringLiteral("Rect 31,31 92,61")) + 1);
    EXPECT_EQ(tail, (QStringList{"Brush FFFFFF", "PenColor 0000FF", "Brush 0000FF", "Rect 31,31 92,45",
                                 "Brush FFFFFF", "PenColor 000000"}));
}

TEST(ReportRendering, NewLines) {
    Preview r;
    // The first "NL" of a page only returns to the margin.
    EXPECT_THAT(r.Draw({"NL", "T+a"})->Only("Text"), ElementsAre(QStringLiteral("Text 33,32 a")));
    Preview s;
    // The second "NL" moves one line down, from pixel 32 to 46.
    EXPECT_THAT(s.Draw({"NL", "NL", "T+a"})->Only("Text"), ElementsAre(QStringLiteral("Text 33,46 a")));
}

TEST(ReportRendering, HeaderFooterAndPageNumber) {
    Preview r;
    // The header lies between "H+" and "H-", the footer between "F+" and "F-"; the two "PG" lines
    // make pages 0, 1 and 2.
    auto c0 = r.Draw({"H+", "T+H0", "MB030", "H-", "F+", "T+F", "F-", "PG", "PG", "PN"});
    EXPECT_THAT(c0->Only("Text"),
                ElementsAre(QStringLiteral("Text 33,32 H0"), QStringLiteral("Text 33,809 F")));
    // Without a follow-page header, later pages repeat the header; "PN" on page 2 gives 3.
    auto c2 = r.Redraw(2);
    EXPECT_THAT(c2->Only("Text"),
                ElementsAre(QStringLiteral("Text 33,32 H0"), QStringLiteral("Text 33,32   3"),
                            QStringLiteral("Text 33,809 F")));
    // Lines between "S+" and "S-" form a follow-page header, which replaces H0 on page 1 while
    // page 0 still shows H0.
    r.AddCommand(QStringLiteral("S+"));
    r.AddCommand(QStringLiteral("T+H1"));
    r.AddCommand(QStringLiteral("S-"));
    EXPECT_THAT(r.Redraw(1)->Only("Text"),
                ElementsAre(QStringLiteral("Text 33,32 H1"), QStringLiteral("Text 33,809 F")));
    EXPECT_THAT(r.Redraw(0)->Only("Text"), Contains(QStringLiteral("Text 33,32 H0")));
}

TEST(ReportRendering, LandscapeFooterStartsAt200) {
    Preview r;
    r.SetLandscape(true);
    auto c = r.Draw({"F+", "T+F", "F-"});
    EXPECT_EQ(r.PageHeight(), 210);
    // The footer at 200 mm is drawn at round(200 × 3.024 + 1) = round(605.8) = 606.
    EXPECT_THAT(c->Only("Text"), ElementsAre(QStringLiteral("Text 33,606 F")));
}

TEST(ReportRendering, DrawingTheSamePageTwiceGivesTheSameOutput) {
    Preview r;
    const QStringList lines = {"ZE009b  Arial", "TDLROU", "TC255", "TR020a",
                               "TL030bb",       "NL",     "LW003", "RE010005"};
    auto first = r.Draw(lines);
    auto second = r.Redraw();
    // Drawing must leave nothing behind, such as a one-cell background, that would make a second
    // drawing differ from the first.
    EXPECT_EQ(first->Ops, second->Ops);
}

TEST(ReportRendering, BarcodeParametersAndMailFields) {
    struct Case {
        const char* Line;
        int Type;
        double Height;
        double Module;
        int Angle;
    };
    // "BP021503090" reads type 02, height 15, module 03 (0.3) and angle 090; shorter lines keep
    // height 0, module 0.4 and angle 0, and the type is not stored as read: 07 gives 4 and 00
    // gives 1.
    for (const Case& k : {Case{"BP07", 4, 0, 0.4, 0}, Case{"BP00", 1, 0, 0.4, 0},
                          Case{"BP021503090", 2, 15, 0.3, 90}, Case{"BP0110", 1, 10, 0.4, 0}}) {
        SCOPED_TRACE(k.Line);
        Preview r;
        r.Draw({k.Line});
        EXPECT_EQ(r.BarcodeType(), k.Type);
        EXPECT_DOUBLE_EQ(r.BarcodeHeight(), k.Height);
        EXPECT_DOUBLE_EQ(r.BarcodeModule(), k.Module);
        EXPECT_EQ(r.BarcodeAngle(), k.Angle);
    }
    Preview m;
    // The two letters after "EM" choose the field; the lower-case "EMsu" does not replace the
    // subject.
    m.Draw({"EMSAich@example.org", "EMSUMessung", "EMDAdu@example.org", "EMAM4", "EMsuklein"});
    EXPECT_EQ(m.MailSender(), QStringLiteral("ich@example.org"));
    EXPECT_EQ(m.MailSubject(), QStringLiteral("Messung"));
    EXPECT_EQ(m.MailRecipient(), QStringLiteral("du@example.org"));
    EXPECT_EQ(m.MailMode(), 4);
}

// What the renderer hands on for pictures, barcodes and the text grid.
struct Seen : TReportGraphics, TTextCellWriter {
    QStringList Calls;
    void DrawPicture(TReportEngine& R, TReportCanvas* C, double K, const QString& File, double X, double Y,
                     double W, double H) override {
        Calls << QStringLiteral("Picture %1 %2,%3 %4x%5 canvas:%6 K:%7")
                     .arg(File)
                     .arg(X)
                     .arg(Y)
                     .arg(W)
                     .arg(H)
                     .arg(C != nullptr)
                     .arg(K, 0, 'f', 3);
        // The picture is handed on while PosX still equals its X, before anything could move the
        // position.
        EXPECT_EQ(R.PosX(), X);
    }
    void DrawBarcode(TReportEngine& R, TReportCanvas* C, double, const QString& Text) override {
        Calls << QStringLiteral("Barcode %1 at %2,%3 canvas:%4")
                     .arg(Text)
                     .arg(R.PosX())
                     .arg(R.PosY())
                     .arg(C != nullptr);
    }
    void WriteTextCell(TReportEngine& R, int Mode, const QString& Text, double X, double Y,
                       double Width) override {
        Calls << QStringLiteral("Cell %1 '%2' x:%3 y:%4 w:%5 line:%6")
                     .arg(Mode)
                     .arg(Text)
                     .arg(X, 0, 'f', 1)
                     .arg(Y, 0, 'f', 1)
                     .arg(Width)
                     .arg(R.TextLine());
    }
};

TEST(ReportRendering, PicturesAndBarcodesKeepThePosition) {
    Preview r;
    Seen seen;
    r.SetGraphics(&seen);
    auto c = r.Draw({"X+005", "PC10000500logo.png", "BC12345", "LH000"});
    EXPECT_THAT(seen.Calls, ElementsAre(QStringLiteral("Picture logo.png 15,10 100x50 canvas:1 K:3.024"),
                                        QStringLiteral("Barcode 12345 at 15,10 canvas:1")));
    // "X+005" puts X at 15 mm, and after the picture and the barcode the line is still there:
    // round(15 × 3.024 + 1) = 46.
    EXPECT_THAT(c->Only("Line"), ElementsAre(QStringLiteral("Line 46,31 46,31")));
}

TEST(ReportRendering, TextModeHandsCellsToTheGridAndDrawsNothing) {
    Preview r;
    Seen seen;
    r.SetTextCellWriter(&seen);
    r.SetGraphics(&seen);
    // In text mode cells go to WriteTextCell with a mode (0 for "T+", 1 for "TL", 3 for "TR", 2
    // for "TM" in the output below), the picture gets a null canvas, and the recording canvas
    // stays empty.
    r.SetTarget(TOutputTarget::MailText);
    for (const char* line : {"T+Hello", "TL030abc", "TR020x", "TM010y", "PN", "LH050", "NL", "T+z", "YY100",
                             "TC255", "TL010q", "PC00100010bild.png", "ZE020   Arial"})
        r.AddCommand(QLatin1String(line));
    // Storing left the 20-point line height; the page's own "ZE010" does not change it
    // in text mode, so "NL" moves by 9.19 + 0.5 mm.
    const double lineHeight = r.Style(secBody).LineHeight;
    EXPECT_NEAR(lineHeight, 20 / 2.83 * 1.3, 1e-9);
    auto c = r.Redraw();
    EXPECT_TRUE(c->Ops.isEmpty());
    EXPECT_THAT(seen.Calls, ElementsAre(QStringLiteral("Cell 0 'Hello' x:10.0 y:10.0 w:0 line:2"),
                                        QStringLiteral("Cell 1 'abc' x:24.7 y:10.0 w:30 line:2"),
                                        QStringLiteral("Cell 3 'x' x:54.7 y:10.0 w:20 line:2"),
                                        QStringLiteral("Cell 2 'y' x:74.7 y:10.0 w:10 line:2"),
                                        QStringLiteral("Cell 0 '  1' x:84.7 y:10.0 w:0 line:2"),
                                        QStringLiteral("Cell 0 'z' x:10.0 y:19.7 w:0 line:3"),
                                        QStringLiteral("Cell 1 'q' x:16.3 y:110.0 w:10 line:26"),
                                        QStringLiteral("Picture bild.png 26.3,110 1x1 canvas:0 K:3.024")));
    // Rendering in text mode leaves the line height that storing set.
    EXPECT_EQ(r.Style(secBody).LineHeight, lineHeight);
    // "TC" still lasts one cell.
    EXPECT_EQ(r.Style(secBody).TextBackColor, 0xFFFFFF);
}

TEST(ReportRendering, TextLineCountsPagesOfTheSheetHeight) {
    Preview r;
    Seen seen;
    r.SetTextCellWriter(&seen);
    r.SetTarget(TOutputTarget::MailText);
    r.Draw({"PG", "T+a"}, 1);
    EXPECT_THAT(seen.Calls, ElementsAre(QStringLiteral("Cell 0 'a' x:10.0 y:10.0 w:0 line:72")));
}

TEST(ReportRendering, UnknownAndShortLines) {
    Preview r;
    // "Q" and "QQ1234" are unknown and add no calls; "LW", "RA" and "ZE" have no digits.
    auto c = r.Draw({"Q", "QQ1234", "LW", "RA", "ZE"});
    // Missing slices read 0: a black hairline pen, a frame of no width and one line
    // height, a font of size 0 in the face in use.
    EXPECT_EQ(c->Ops,
              (QStringList{"Font 'Arial' 8pt 96dpi", "Pen 0 solid 000000", "Line 31,31 31,31",
                           "Line 31,31 31,45", "Line 31,45 31,45", "Line 31,31 31,45", "Font '' 0pt 96dpi"}));
}

} // namespace

namespace {

// Positions far beyond any page (thousands of "X+999999" moves) are drawn where they
// fall, clamped at the canvas's reach, never converted out of the int range.
TEST(ReportRendering, PositionsFarOffThePageStayInTheIntRange) {
    // RoundEven rounds halves to the even neighbour (2.5 → 2, −3.5 → −4), clamps huge values and
    // infinity to ±RoundEvenLimit, and turns NaN into 0.
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(-3.5), -4);
    EXPECT_EQ(RoundEven(1e300), RoundEvenLimit);
    EXPECT_EQ(RoundEven(-1e300), -RoundEvenLimit);
    EXPECT_EQ(RoundEven(std::numeric_limits<double>::infinity()), RoundEvenLimit);
    EXPECT_EQ(RoundEven(std::nan("")), 0);

    QStringList lines;
    // 3000 moves of 999999 mm are about 3.0e9 mm, or 9.1e9 pixels at K = 3.024, more than an int
    // holds, so the line is drawn at the clamp.
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("X+999999");
    lines << QStringLiteral("LH010") << QStringLiteral("T+far");
    Preview r;
    auto c = r.Draw(lines);
    const QStringList drawn = c->Only("Line");
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn.first(), QStringLiteral("Line %1,31 %1,31").arg(RoundEvenLimit));
}

} // namespace
