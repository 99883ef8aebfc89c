/*
 * Stores report command lines page by page while estimating the vertical position to decide page
 * breaks, and runs the loops that print or mail-render the stored pages. AddCommand first lets
 * StoreStructural consume section and layout codes, then routes each other line into the header,
 * follow header, footer or current page, after which UpdateEstimate moves FPosY and BreakTest
 * opens a new page near the bottom. StartNewPage repeats the body's font and cell-line commands at
 * the top of each new page. PrintPages and RenderMailText switch target and current page through a
 * guard that restores both on every exit.
 */
#include "acquisition/reports/ReportEngine.h"

#include "acquisition/reports/ReportGraphicsDrawer.h"
#include "acquisition/reports/TextGridWriter.h"
#include "common/Helpers.h"

#include <algorithm>
#include <cmath>

int RoundEven(double X) {
    // Far off the page is still off the page: clamp before converting (a double beyond
    // the int range has no int value), with room left for differences of two results.
    if (!(X == X)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(X, -double(RoundEvenLimit), double(RoundEvenLimit))));
}

double LineHeightOf(int SizePt) {
    // Worked: 10 pt gives 10 / 2.83 * 1.3 ≈ 4.59 mm, 12 pt about 5.51 mm.
    return SizePt / 2.83 * 1.3;
}

// Out-of-range bounds are clipped rather than rejected: Slice("ZE010   Arial", 3, 5) is "010", and
// Slice("ZE", 3, 5) is empty.
QString Slice(const QString& Line, int First, int Last) {
    if (First < 1) First = 1;
    if (Last > Line.size()) Last = int(Line.size());
    if (Last < First) return {};
    return Line.mid(First - 1, Last - First + 1);
}

QString SliceFrom(const QString& Line, int First) {
    return Slice(Line, First, int(Line.size()));
}

QString CodeOf(const QString& Line) {
    // The second left(2) keeps the code at two characters whatever length the upper-casing
    // returns.
    return UpperGermanAscii(Line.left(2)).left(2);
}

namespace {
const QString DefaultFontCommand = QStringLiteral("ZE010   Arial");
const QString DefaultCellLines = QStringLiteral("TD");
const QString FirstPageCellLines = QStringLiteral("TD    ");
} // namespace

void TSectionStyle::Reset() {
    // Matches the size field "010" of DefaultFontCommand, so the reset height and font agree.
    LineHeight = LineHeightOf(10);
    ExtraSpace = 0;
    LineOver = LineUnder = LineLeft = LineRight = false;
    FontCommand = DefaultFontCommand;
    TextBackColor = clWhite;
    FillColor = clSilver;
    CellLinesCommand = DefaultCellLines;
}

TReportEngine::TReportEngine()
    : FOwnTextCellWriter(std::make_unique<TTextGridWriter>()),
      FOwnGraphics(std::make_unique<TReportGraphicsDrawer>()) {
    // The raw pointers are what drawing uses; they start at the owned objects, which live until
    // the engine is destroyed even when the setters replace the pointers.
    FTextCellWriter = FOwnTextCellWriter.get();
    FGraphics = FOwnGraphics.get();
    for (TSectionStyle& s : FSectionStyles)
        s.Reset();
}

// Defined here, where TTextGridWriter and TReportGraphicsDrawer are complete, because the
// unique_ptr members need the full types to delete them.
TReportEngine::~TReportEngine() = default;
TReportLoop::~TReportLoop() = default;
TPrintDevice::~TPrintDevice() = default;

double TReportEngine::PxPerMm() const {
    // Worked: preview at zoom 80 with 96 / 25.4 ≈ 3.78 px per mm gives about 3.02.
    return FTarget == TOutputTarget::Printer ? FPrinterPxPerMm : FScreenPxPerMm * FZoom / 100.0;
}

void TReportEngine::SetCurrentPage(int Page) {
    FCurrentPage = EnsureRange(Page, 0, FLastPage);
}

namespace {
// Puts the current page and the target back however a loop ends.
class TViewRestorer {
public:
    TViewRestorer(TReportEngine& Engine, TOutputTarget During)
        : FEngine(Engine), FPage(Engine.CurrentPage()), FTarget(Engine.Target()) {
        FEngine.SetTarget(During);
    }
    ~TViewRestorer() {
        FEngine.SetTarget(FTarget);
        FEngine.SetCurrentPage(FPage);
    }
    TViewRestorer(const TViewRestorer&) = delete;
    TViewRestorer& operator=(const TViewRestorer&) = delete;

private:
    TReportEngine& FEngine;
    const int FPage;
    const TOutputTarget FTarget;
};
} // namespace

bool TReportEngine::PrintPages(TPrintDevice& Device, bool AllPages, int Copies, TReportLoop& Loop,
                               QString& Error) {
    if (Copies < 1) Copies = 1;
    // The guard restores target and page on each return below, including the early failures.
    TViewRestorer restore(*this, TOutputTarget::Printer);
    const int current = FCurrentPage;
    for (int copy = 1; copy <= Copies && !Loop.AbortRequested(); ++copy) {
        // The device may change the resolution; storing it back makes PxPerMm() report the
        // device's value while its pages render.
        double pxPerMm = FPrinterPxPerMm;
        TReportCanvas* canvas = Device.BeginJob(copy, pxPerMm, Error);
        if (!canvas) return false;
        FPrinterPxPerMm = pxPerMm;
        bool drawn = true;
        if (AllPages) {
            for (int page = 0; page <= FLastPage; ++page) {
                Loop.ProcessMessages();
                if (Loop.AbortRequested()) break;
                // Page 0 goes on the sheet BeginJob opened; only later pages ask for a fresh one.
                if (page > 0 && !Device.NewPage(Error)) {
                    drawn = false;
                    break;
                }
                FCurrentPage = page;
                RenderPage(page, canvas);
            }
        } else {
            FCurrentPage = current;
            RenderPage(current, canvas);
        }
        // The job is ended also after an abort or a failed sheet: what is drawn is printed.
        QString endError;
        // endError is kept apart so that a NewPage failure's reason in Error is not overwritten by
        // the end call.
        const bool ended = Device.EndJob(endError);
        if (!drawn) return false;
        if (!ended) {
            Error = endError;
            return false;
        }
    }
    return true;
}

const QStringList& TReportEngine::RenderMailText(TReportLoop& Loop) {
    TViewRestorer restore(*this, TOutputTarget::MailText);
    FTextLines.clear();
    for (int page = 0; page <= FLastPage; ++page) {
        Loop.ProcessMessages();
        if (Loop.AbortRequested()) break;
        FCurrentPage = page;
        // No canvas: in the mail target the text cells go to the text cell writer and fill
        // FTextLines.
        RenderPage(page, nullptr);
    }
    return FTextLines;
}

int TReportEngine::TextLineOf(double Y) const {
    // Pages stack vertically: each 297 mm of height maps to 70 grid lines. Worked: page 1 of a
    // portrait report at Y = 0 gives 297 / 297 * 70 = 70.
    return RoundEven(FCurrentPage * FPageHeight / 297.0 * 70.0 + Y / 297.0 * 70.0);
}

void TReportEngine::SetOrientation(bool Landscape) {
    FLandscape = Landscape;
    FPageHeight = Landscape ? 210 : 297;
    FPageWidth = Landscape ? 297 : 210;
    // FLandscape is set here too, unlike SetLandscape, which leaves page size and pagination
    // alone.
    OrientationChanged();
}

void TReportEngine::ResetReport() {
    for (QStringList& p : FPages)
        p.clear();
    FHeaderLines.clear();
    FFollowHeaderLines.clear();
    FFooterLines.clear();
    FTitle.clear();
    // The title was just cleared, so the caption is the bare word.
    FCaption = QStringLiteral("AUSGABE") + FTitle;
    CaptionChanged();
    FReceivePage = 0;
    FLastPage = 0;
    FCurrentPage = 0;
    SetOrientation(false);
    FInHeader = FInFollowHeader = FInFooter = false;
    for (TSectionStyle& s : FSectionStyles)
        s.Reset();
    FSection = secBody;
    FMarginLeft = 10;
    FMarginRight = 0;
    FMarginTop = 10;
    FMarginBottom = 10;
    FPosY = FMarginTop;
    FBodyTop = FMarginTop;
    FFollowBodyTop = FMarginTop;
    FSavedY = 0;
    // Page 0 gets the same opening font and cell-line commands that StartNewPage writes on every
    // later page.
    FPages[0] << FirstPageCellLines << DefaultFontCommand;
    FBarcodeType = 1;
    FBarcodeHeight = 10;
    FBarcodeModule = 0.4;
    FBarcodeAngle = 0;
    FMailMode = 0;
    FMailRecipient.clear();
    FMailSender.clear();
    FMailSubject.clear();
}

// Codes handled here are consumed and not stored, which is why title, orientation and section
// markers never appear in a page's lines; false lets AddCommand go on.
bool TReportEngine::StoreStructural(const QString& Code, const QString& Line) {
    if (Code == u"TI") {
        // At most 200 characters of title.
        FTitle = Slice(Line, 3, 202);
        FCaption = QStringLiteral("Ausgabe - ") + FTitle;
        CaptionChanged();
    } else if (Code == u"OR") {
        const QString o = UpperGermanAscii(Slice(Line, 3, 3));
        if (o == u"L")
            SetOrientation(true);
        else if (o == u"P")
            SetOrientation(false);
    } else if (Code == u"H+") {
        FInHeader = true;
        FHeaderLines.clear();
        FPosY = FMarginTop;
        FSection = secHeader;
    } else if (Code == u"H-") {
        FInHeader = false;
        // The body of the first page and, until an S block says otherwise, of every follow page
        // starts where the header ended.
        FBodyTop = FPosY;
        FFollowBodyTop = FPosY;
        FSection = secBody;
    } else if (Code == u"S+") {
        FInFollowHeader = true;
        FFollowHeaderLines.clear();
        FPosY = FMarginTop;
        // The follow header shares the header's style record.
        FSection = secHeader;
    } else if (Code == u"S-") {
        FInFollowHeader = false;
        FFollowBodyTop = FPosY;
        // Back to the first page's body start, since the follow header was measured from the top
        // margin.
        FPosY = FBodyTop;
        FSection = secBody;
    } else if (Code == u"F+") {
        FInFooter = true;
        FFooterLines.clear();
        FSection = secFooter;
    } else if (Code == u"F-") {
        FInFooter = false;
        FPosY = FBodyTop;
        FSection = secBody;
    } else {
        return false;
    }
    return true;
}

// Precondition: FReceivePage is at most ReportMaxPage, the last index of FPages; both callers keep
// to it.
void TReportEngine::StartNewPage() {
    TSectionStyle& body = style(secBody);
    FPages[std::size_t(FReceivePage)] << body.FontCommand;
    // The line height is taken again from characters 3 to 5 of the font command, so each page
    // starts with the height that font gives.
    body.LineHeight = LineHeightOf(StrToIntLoose(Slice(body.FontCommand, 3, 5)));
    body.ExtraSpace = 0;
    FPages[std::size_t(FReceivePage)] << body.CellLinesCommand;
}

void TReportEngine::BreakTest() {
    if (FInFooter) return;
    // Footer lines never break. Worked: portrait, bottom margin 10, line height 4.59 breaks once
    // FPosY exceeds 297 − 10 − 13.77 ≈ 273.2 mm.
    if (FPosY <= FPageHeight - FMarginBottom - 3 * style(FSection).LineHeight) return;
    ++FReceivePage;
    FPosY = FFollowBodyTop;
    // Past page 200 no page is opened; every later drawing line is dropped.
    if (FReceivePage <= ReportMaxPage) StartNewPage();
}

// Mirrors the vertical effect of each drawing code without drawing, so pages break where drawing
// would run out of room.
void TReportEngine::UpdateEstimate(const QString& Code, const QString& Line) {
    TSectionStyle& body = style(secBody);
    TSectionStyle& sec = style(FSection);
    auto int3to5 = [&Line] { return StrToIntLoose(Slice(Line, 3, 5)); };
    if (Code == u"NL") {
        // Line-feed uses the body style in every section; the pending extra space is spent once.
        FPosY += body.LineHeight + body.ExtraSpace;
        body.ExtraSpace = 0;
    } else if (Code == u"YY") {
        // Absolute positions count from the top margin: "YY050" with margin 10 puts FPosY at 60.
        FPosY = int3to5() + FMarginTop;
    } else if (Code == u"Y+") {
        FPosY += int3to5();
    } else if (Code == u"Y-") {
        FPosY -= int3to5();
    } else if (Code == u"MP") {
        FSavedY = FPosY;
    } else if (Code == u"RP") {
        FPosY = FSavedY;
    } else if (Code == u"LH") {
        body.ExtraSpace = 0.5;
    } else if (Code == u"MT") {
        FMarginTop = int3to5();
    } else if (Code == u"ML") {
        FMarginLeft = int3to5();
    } else if (Code == u"MB") {
        FMarginBottom = int3to5();
    } else if (Code == u"ZE") {
        // Only the current section's style changes; the body's font command is what StartNewPage
        // repeats on a new page.
        sec.LineHeight = LineHeightOf(int3to5());
        sec.FontCommand = Line.left(64);
    } else if (Code == u"TL" || Code == u"TR" || Code == u"TM" || Code == u"T+") {
        // A line above text cells needs half a millimetre more room, taken by the next line-feed.
        if (sec.LineOver) sec.ExtraSpace = 0.5;
    } else if (Code == u"TD") {
        sec.LineOver = Slice(Line, 3, 6).contains(u'O');
        sec.CellLinesCommand = Line.left(8);
    } else if (Code == u"EM") {
        const QString what = Slice(Line, 3, 4);
        if (what == u"DA")
            FMailRecipient = Slice(Line, 5, 259);
        else if (what == u"AM")
            FMailMode = StrToIntLoose(Slice(Line, 5, 5));
    }
}

void TReportEngine::AddCommand(const QString& Line) {
    if (Line.isEmpty()) return;
    const QString code = CodeOf(Line);
    if (StoreStructural(code, Line)) return;
    // Structural codes above still take effect here; everything else past the last page is
    // dropped.
    if (FReceivePage > ReportMaxPage) return;
    if (code == u"PG") {
        // No argument or one of 0 or below forces a break; otherwise the break happens only when
        // less than n mm remain. Worked: "PG0050" on portrait breaks if FPosY > 297 − 10 − 50 =
        // 237.
        const bool always = Line.size() <= 2 || StrToIntLoose(Slice(Line, 3, 6)) <= 0;
        const int n = StrToIntLoose(Slice(Line, 3, 6));
        if (always || FPosY > FPageHeight - FMarginBottom - n) {
            // At the last page the break stays on it, still resetting the position and repeating
            // the opening commands.
            if (FReceivePage < ReportMaxPage) ++FReceivePage;
            FPosY = FFollowBodyTop;
            StartNewPage();
        }
        BreakTest();
        return;
    }
    if (FInHeader)
        FHeaderLines << Line;
    else if (FInFollowHeader)
        FFollowHeaderLines << Line;
    else if (FInFooter)
        FFooterLines << Line;
    else {
        FPages[std::size_t(FReceivePage)] << Line;
        // Only body lines extend the last page, so trailing page breaks with nothing after them
        // add no empty page.
        FLastPage = FReceivePage;
    }
    UpdateEstimate(code, Line);
    BreakTest();
}
