// Drawing one stored page: header, the page's own lines, footer, command by command.
#include "acquisition/reports/ReportCanvas.h"
#include "acquisition/reports/ReportEngine.h"
#include "acquisition/reports/ReportHooks.h"
#include "common/Helpers.h"

TTextCellWriter::~TTextCellWriter() = default;
TReportGraphics::~TReportGraphics() = default;

namespace {
// The order matters: textCell's modes table is indexed by int(Kind), giving Free 0, Left 1, Right
// 3 and Centred 2.
enum class CellKind { Free, Left, Right, Centred };
} // namespace

class TReportEngine::PageDrawing {
public:
    // For the MailText target C stays null, so every drawing call is skipped while positions still
    // advance. Shift is 0 for the printer and 1 pixel otherwise.
    PageDrawing(TReportEngine& Report, TReportCanvas* Canvas, int Page)
        : R(Report), C(Report.FTarget == TOutputTarget::MailText ? nullptr : Canvas), FPage(Page),
          K(Report.PxPerMm()), Shift(Report.FTarget == TOutputTarget::Printer ? 0 : 1) {}

    void Run();

private:
    // The style belongs to the section that Run set in R.FSection, so commands change the header,
    // body or footer style separately.
    TSectionStyle& style() { return R.style(R.FSection); }
    // The position lives in the engine, not in this object, so the body continues from wherever
    // the header left Y.
    double& X() { return R.FPosX; }
    double& Y() { return R.FPosY; }

    // Millimetres to pixels by what the value is (printer / preview).
    int pxPoint(double mm) const { return RoundEven(mm * K + Shift); }       // line ends, rectangle corners
    int pxStart(double mm) const { return RoundEven(mm * K); }               // text start, clip left/top
    int pxClipEnd(double mm) const { return RoundEven(mm * K + 1); }         // clip right/bottom
    int pxFillEnd(double mm) const { return RoundEven(mm * K + 2 * Shift); } // background right/bottom
    int pxLength(double mm) const { return RoundEven(mm * K); }

    // With no canvas, a line only affects the position commands around it.
    void drawLine(double X1, double Y1, double X2, double Y2) {
        if (C) C->DrawLine(pxPoint(X1), pxPoint(Y1), pxPoint(X2), pxPoint(Y2));
    }
    void drawFrame(double X0, double Y0, double W, double H);
    void drawFilledRect(double X0, double Y0, double W, double H);
    void drawSolidRect(double X0, double Y0, double W, double H);
    void drawMarker();
    void setReportFont(const QString& Line);
    void setReportPen(const QString& Line);
    void textCell(CellKind Kind, const QString& Line);
    void fillCellBackground(double Width);
    void drawCellLines(double Width);
    void newReportLine();
    void drawSection(const QStringList& Lines);
    void command(const QString& Code, const QString& Line);
    double heightOr(double H) { return H == 0 ? style().LineHeight : H; }

    TReportEngine& R;
    TReportCanvas* C;
    const int FPage;
    const double K;
    const int Shift;
    bool LineStarted = false;
    int MarkerSize = 0;
};

void TReportEngine::PageDrawing::drawFrame(double X0, double Y0, double W, double H) {
    drawLine(X0, Y0, X0 + W, Y0);
    drawLine(X0 + W, Y0, X0 + W, Y0 + H);
    drawLine(X0, Y0 + H, X0 + W, Y0 + H);
    drawLine(X0, Y0, X0, Y0 + H);
}

// The outline is drawn in the current pen. Afterwards the brush is solid white, not whatever it
// was before.
void TReportEngine::PageDrawing::drawFilledRect(double X0, double Y0, double W, double H) {
    if (!C) return;
    C->SetBrushColor(style().FillColor);
    C->Rectangle(pxPoint(X0), pxPoint(Y0), pxPoint(X0 + W), pxPoint(Y0 + H));
    C->SetBrushColor(clWhite);
}

// Setting the pen to the fill colour hides the outline. Afterwards the pen colour is black
// whatever "LW" had set.
void TReportEngine::PageDrawing::drawSolidRect(double X0, double Y0, double W, double H) {
    if (!C) return;
    C->SetPenColor(style().FillColor);
    drawFilledRect(X0, Y0, W, H);
    C->SetPenColor(clBlack);
}

// This draws a square of MarkerSize mm centred on the current position; size 2 puts its corners 1
// mm off in each direction. An "LP" of 0 or less turns it off.
void TReportEngine::PageDrawing::drawMarker() {
    if (MarkerSize <= 0) return;
    const double hs = MarkerSize / 2.0;
    const double x = X(), y = Y();
    drawLine(x - hs, y - hs, x + hs, y - hs);
    drawLine(x + hs, y - hs, x + hs, y + hs);
    drawLine(x + hs, y + hs, x - hs, y + hs);
    drawLine(x - hs, y + hs, x - hs, y - hs);
}

// The command text is stored even without a canvas. The line height, however, changes only when
// drawing, because of the early return.
void TReportEngine::PageDrawing::setReportFont(const QString& Line) {
    style().FontCommand = Line.left(64);
    if (!C) return;
    const int size = StrToIntLoose(Slice(Line, 3, 5));
    TFontStyles st;
    for (QChar c : Slice(Line, 6, 8)) {
        const QChar u = c.toUpper();
        if (u == u'B') st.Bold = true;
        if (u == u'I') st.Italic = true;
        if (u == u'U') st.Underline = true;
    }
    const QString name = TrimBlanks(Slice(Line, 9, 58));
    // The printer gets the real point size at 25.4 * K pixels per inch (K = 4 gives about 102).
    // The preview scales the size by the zoom percentage and uses the screen's pixels per
    // millimetre.
    if (R.FTarget == TOutputTarget::Printer)
        C->SetFont(name, size, RoundEven(25.4 * K), st);
    else
        C->SetFont(name, RoundEven(size * R.FZoom / 100.0), RoundEven(25.4 * R.FScreenPxPerMm), st);
    style().LineHeight = LineHeightOf(size);
}

// The width is given in tenths of a millimetre: 5 gives 0.5 mm, which is 2 px at K = 4. The line
// is dashed only when that single position holds "D".
void TReportEngine::PageDrawing::setReportPen(const QString& Line) {
    if (!C) return;
    const int tenths = StrToIntLoose(Slice(Line, 3, 5));
    const bool dashed = Slice(Line, 6, 6) == u"D";
    const TColor color = StrToIntLoose(Slice(Line, 7, 15));
    C->SetPen(pxLength(tenths / 10.0), dashed, color);
}

// Needs a canvas; textCell calls this only when C is set. White means no fill, but the brush is
// still set to the colour.
void TReportEngine::PageDrawing::fillCellBackground(double Width) {
    TSectionStyle& s = style();
    C->SetBrushColor(s.TextBackColor);
    if (s.TextBackColor == clWhite) return;
    const double bottom = Y() + s.LineHeight + s.ExtraSpace;
    C->Rectangle(pxPoint(X()), pxPoint(Y()), pxFillEnd(X() + Width), pxFillEnd(bottom));
}

// The box is the cell's line height plus its extra space, and each side is drawn only if "TD"
// asked for it.
void TReportEngine::PageDrawing::drawCellLines(double Width) {
    const TSectionStyle& s = style();
    const double x = X(), y = Y(), bottom = y + s.LineHeight + s.ExtraSpace;
    if (s.LineOver) drawLine(x, y, x + Width, y);
    if (s.LineUnder) drawLine(x, bottom, x + Width, bottom);
    if (s.LineLeft) drawLine(x, y, x, bottom);
    if (s.LineRight) drawLine(x + Width, y, x + Width, bottom);
}

// Fixed cells read their width in mm from positions 3 to 5 and their text from 6; free text starts
// at 3. Text is cut at 250 characters.
void TReportEngine::PageDrawing::textCell(CellKind Kind, const QString& Line) {
    TSectionStyle& s = style();
    // A line over the text needs 0.5 mm of room, so the extra space is raised before the cell is
    // measured.
    if (s.LineOver) s.ExtraSpace = 0.5;
    const bool free = Kind == CellKind::Free;
    const double given = free ? 0.0 : StrToFloatLoose(Slice(Line, 3, 5));
    const QString text = SliceFrom(Line, free ? 3 : 6).left(250);
    // In this path, free text "T+  12" (6 characters) moves X by 12.6 mm.
    if (R.FTarget == TOutputTarget::MailText) {
        static constexpr int modes[] = {0, 1, 3, 2};
        if (R.FTextCellWriter) R.FTextCellWriter->WriteTextCell(R, modes[int(Kind)], text, X(), Y(), given);
        // A grid column is 2.1 mm; free text takes its code's two columns as well.
        X() += free ? Line.size() * 2.1 : given;
    } else if (C) {
        const double h = s.LineHeight, e = s.ExtraSpace;
        const int tw = C->TextWidth(text);
        const double twmm = tw / K;
        double width = given;
        // A free cell, or a left cell with width 0, takes the text's width: 48 px at K = 4 becomes
        // 12 mm.
        if (free || (Kind == CellKind::Left && given == 0)) width = RoundEven(twmm);
        fillCellBackground(width);
        C->SetBrushClear();
        // Text starts 0.5 mm below the cell top, plus any extra space.
        const int top = pxStart(Y() + 0.5 + e);
        if (free) {
            C->TextOut(pxStart(X() + 1), top, text);
        } else {
            int left = pxStart(X() + 1);
            // Right-aligned text ends 1 mm inside the right edge. Centred text with X = 20, width
            // 30 and text width 10 mm starts at pxStart(30), which is 120 px at K = 4.
            if (Kind == CellKind::Right) left = pxStart(X() + width - 1) - tw;
            if (Kind == CellKind::Centred) left = pxStart(X() + (width - twmm) / 2);
            const int cl = pxStart(X()), ct = pxStart(Y());
            // The clip runs from the cell's corner to 1 px past its right edge and past the text
            // area's bottom, so long text is cut at the cell.
            const QRect clip(cl, ct, pxClipEnd(X() + width) - cl, pxClipEnd(Y() + 0.5 + e + h) - ct);
            C->TextRect(clip, left, top, text);
        }
        drawCellLines(width);
        // Free text advances by its unrounded width, although its background used the rounded one.
        X() += free ? twmm : width;
    }
    // Once this is set, the next "NL" moves down a line.
    LineStarted = true;
    // A "TC" colour holds for one cell, except for a run of right-aligned cells.
    if (Kind != CellKind::Right) s.TextBackColor = clWhite;
}

// The first "NL" of a page only returns X to the margin, because LineStarted starts false. Each
// later one moves down by line height plus extra space and counts a text line. The extra space is
// reset for every new line.
void TReportEngine::PageDrawing::newReportLine() {
    TSectionStyle& s = style();
    if (LineStarted) {
        Y() += s.LineHeight + s.ExtraSpace;
        ++R.FTextLine;
    }
    X() = R.FMarginLeft;
    LineStarted = true;
    s.ExtraSpace = 0;
}

// Each report line is dispatched on its two-letter code, and unknown codes are ignored. Arguments
// are read from fixed character positions of the line.
void TReportEngine::PageDrawing::command(const QString& Code, const QString& Line) {
    auto real = [&Line](int a, int b) { return StrToFloatLoose(Slice(Line, a, b)); };
    auto integer = [&Line](int a, int b) { return StrToIntLoose(Slice(Line, a, b)); };
    // The colour number is parsed from upper-cased positions 3 to 22.
    auto colour = [&Line] { return StrToIntLoose(UpperGermanAscii(Slice(Line, 3, 22))); };
    TSectionStyle& s = style();

    if (Code == u"ZE") {
        setReportFont(Line);
    } else if (Code == u"X+") {
        X() += real(3, 8);
    } else if (Code == u"X-") {
        X() -= integer(3, 8);
    } else if (Code == u"XX") {
        X() = real(3, 8) + R.FMarginLeft;
    } else if (Code == u"Y+") {
        Y() += real(3, 8);
    } else if (Code == u"Y-") {
        Y() -= real(3, 8);
    } else if (Code == u"YY") {
        // This is absolute from the top margin, so the text line counter is recomputed from the
        // new Y.
        Y() = real(3, 8) + R.FMarginTop;
        R.FTextLine = R.TextLineOf(Y());
    } else if (Code == u"MP") {
        // The saved Y lives in the engine, so "RP" can return to it in a later section.
        R.FSavedY = Y();
    } else if (Code == u"RP") {
        Y() = R.FSavedY;
    } else if (Code == u"NL") {
        newReportLine();
    } else if (Code == u"T+") {
        textCell(CellKind::Free, Line);
    } else if (Code == u"PN") {
        // The page number is written as free text; FPage counts from 0, so the first page shows 1.
        textCell(CellKind::Free, QStringLiteral("T+  ") + QString::number(FPage + 1));
    } else if (Code == u"TL") {
        textCell(CellKind::Left, Line);
    } else if (Code == u"TR") {
        textCell(CellKind::Right, Line);
    } else if (Code == u"TM") {
        textCell(CellKind::Centred, Line);
    } else if (Code == u"TD") {
        // Each letter switches one border on, and a letter missing from the command switches that
        // border off.
        const QString letters = UpperGermanAscii(Slice(Line, 3, 22));
        s.LineLeft = letters.contains(u'L');
        s.LineRight = letters.contains(u'R');
        s.LineOver = letters.contains(u'O');
        s.LineUnder = letters.contains(u'U');
    } else if (Code == u"TC") {
        s.TextBackColor = colour();
    } else if (Code == u"RC") {
        s.FillColor = colour();
    } else if (Code == u"LW") {
        setReportPen(Line);
    } else if (Code == u"LH") {
        // The extra 0.5 mm makes the next "NL" move past the rule.
        s.ExtraSpace = 0.5;
        drawLine(X(), Y(), X() + real(3, 8), Y());
    } else if (Code == u"LV") {
        // A height of 0 uses the section's line height.
        drawLine(X(), Y(), X(), Y() + heightOr(real(3, 8)) + s.ExtraSpace);
    } else if (Code == u"RA") {
        // A line longer than 8 characters is the long form, in tenths of a millimetre: width 0250
        // gives 25 mm. The short form uses whole millimetres.
        if (Line.size() > 8)
            drawFrame(X(), Y(), real(3, 6) / 10, heightOr(real(7, 10) / 10));
        else
            drawFrame(X(), Y(), real(3, 5), heightOr(real(6, 8)));
    } else if (Code == u"RE") {
        drawFilledRect(X(), Y(), real(3, 5), heightOr(real(6, 8)));
    } else if (Code == u"RF") {
        drawSolidRect(X(), Y(), real(3, 5), heightOr(real(6, 8)));
    } else if (Code == u"XY") {
        // Positions are in tenths of a millimetre from the margins: 1234 gives 123.4 mm.
        X() = real(3, 6) / 10 + R.FMarginLeft;
        Y() = real(7, 10) / 10 + R.FMarginTop;
        R.FTextLine = R.TextLineOf(Y());
        drawMarker();
    } else if (Code == u"LL") {
        // The line runs from the old position to the new one, which becomes current.
        const double x0 = X(), y0 = Y();
        X() = real(3, 6) / 10 + R.FMarginLeft;
        Y() = real(7, 10) / 10 + R.FMarginTop;
        drawLine(x0, y0, X(), Y());
        drawMarker();
    } else if (Code == u"LP") {
        MarkerSize = integer(3, 5);
    } else if (Code == u"MT") {
        // The current Y keeps its place relative to the margin: with Y at 30 and margin 10, a new
        // margin of 15 moves Y to 35.
        const double v = real(3, 5);
        Y() = Y() - R.FMarginTop + v;
        R.FMarginTop = v;
        R.FTextLine = R.TextLineOf(Y());
    } else if (Code == u"ML") {
        const double v = real(3, 5);
        X() = X() - R.FMarginLeft + v;
        R.FMarginLeft = v;
    } else if (Code == u"MB") {
        R.FMarginBottom = real(3, 5);
    } else if (Code == u"PC") {
        // Picture name, position and size in tenths of a millimetre go to the graphics hook, which
        // also gets null C for mail text.
        if (R.FGraphics)
            R.FGraphics->DrawPicture(R, C, K, Slice(Line, 11, 210), X(), Y(), real(3, 6) / 10,
                                     real(7, 10) / 10);
    } else if (Code == u"BP") {
        // The type is clamped to the four barcode kinds. A module of 0 falls back to 0.4 mm;
        // otherwise the value is in tenths of a millimetre.
        R.FBarcodeType = EnsureRange(integer(3, 4), 1, 4);
        R.FBarcodeHeight = real(5, 6);
        const double module = real(7, 8);
        R.FBarcodeModule = module == 0 ? 0.4 : module / 10;
        R.FBarcodeAngle = integer(9, 11);
    } else if (Code == u"BC") {
        // The bars use the type, height, module and angle left by the last "BP".
        if (R.FGraphics) R.FGraphics->DrawBarcode(R, C, K, Slice(Line, 3, 202));
    } else if (Code == u"EM") {
        // Mail fields are taken on every target, not only for mail text.
        const QString what = Slice(Line, 3, 4);
        const QString value = Slice(Line, 5, 259);
        if (what == u"DA")
            R.FMailRecipient = value;
        else if (what == u"SA")
            R.FMailSender = value;
        else if (what == u"SU")
            R.FMailSubject = value;
        else if (what == u"AM")
            R.FMailMode = integer(5, 5);
    }
}

void TReportEngine::PageDrawing::drawSection(const QStringList& Lines) {
    for (const QString& line : Lines)
        command(CodeOf(line), line);
}

// Header, body and footer are drawn in this order, sharing the engine's position and styles. Page
// height is in millimetres by orientation.
void TReportEngine::PageDrawing::Run() {
    R.FPageHeight = R.FLandscape ? 210 : 297;

    X() = R.FMarginLeft;
    R.FSection = secHeader;
    // Only the first page, or a report without follow-up header lines, uses the main header.
    const QStringList& header =
        (FPage == 0 || R.FFollowHeaderLines.isEmpty()) ? R.FHeaderLines : R.FFollowHeaderLines;
    Y() = R.FMarginTop;
    R.FTextLine = R.TextLineOf(Y());
    drawSection(header);

    // The body goes on from where the header left the position.
    X() = R.FMarginLeft;
    R.FSection = secBody;
    // A page index outside 0 to ReportMaxPage draws no body, but the header and footer are still
    // drawn.
    if (FPage >= 0 && FPage <= ReportMaxPage) drawSection(R.FPages[std::size_t(FPage)]);

    X() = R.FMarginLeft;
    R.FSection = secFooter;
    // The footer starts at the bottom margin, wherever the body ended.
    Y() = R.FPageHeight - R.FMarginBottom;
    R.FTextLine = R.TextLineOf(Y());
    drawSection(R.FFooterLines);
}

// A fresh PageDrawing per call resets LineStarted and MarkerSize for each page, while styles,
// margins and position stay in the engine.
void TReportEngine::RenderPage(int Page, TReportCanvas* Canvas) {
    PageDrawing(*this, Canvas, Page).Run();
}
