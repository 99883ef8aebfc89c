#pragma once
// The report engine without any window: the report state, the storing of report
// command lines with the page breaks of the position estimate, the drawing of one
// stored page onto a canvas (PageRenderer.cpp), and the loops that print all pages and
// copies or render them into the mail text. The report window holds the single
// instance and asks it through methods; tests and benchmarks use the class on its own.
//
// Errors: nothing in storing or drawing fails (malformed lines read as 0 or draw
// nothing). What can fail (a print job, a report file) returns false with the reason
// as text in an Error argument; the caller shows it. No function here throws.
#include <array>
#include <cstdint>
#include <memory>
#include <QString>
#include <QStringList>

class TReportCanvas;
class TTextCellWriter;
class TReportGraphics;
class TTextGridWriter;
class TReportGraphicsDrawer;

// Colour value of the platform: red in the low byte, blue in the third.
using TColor = int32_t;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clSilver = 0xC0C0C0;

inline constexpr int ReportMaxPage = 200; // pages 0 to 200

// Reals become whole numbers to the nearest, halves to the even neighbour; beyond
// ±RoundEvenLimit they stop there (the canvas clips what lies off the page).
inline constexpr int RoundEvenLimit = 1'000'000'000;
int RoundEven(double X);

// Line height of a font size in points, in millimetres.
double LineHeightOf(int SizePt);

// Characters First to Last (1-based, inclusive) of Line; empty beyond its end.
QString Slice(const QString& Line, int First, int Last);
// Characters First to the end.
QString SliceFrom(const QString& Line, int First);
// The code of a line: characters 1 and 2 upper-cased with UpperGermanAscii, cut to two.
QString CodeOf(const QString& Line);

struct TSectionStyle {
    double LineHeight = 0;
    double ExtraSpace = 0;
    bool LineOver = false;
    bool LineUnder = false;
    bool LineLeft = false;
    bool LineRight = false;
    QString FontCommand;
    TColor TextBackColor = clWhite;
    TColor FillColor = clSilver;
    QString CellLinesCommand;
    void Reset();
};

enum TReportSection { secHeader = 1, secBody = 2, secFooter = 3 };

// Where drawing goes: the page image of the preview, the printer, or the text grid of
// the mail text.
enum class TOutputTarget { Preview, Printer, MailText };

// What the print and mail loops ask their caller before each page: let the window
// handle pending input (the abort button), then whether an abort was requested.
class TReportLoop {
public:
    virtual ~TReportLoop();
    virtual void ProcessMessages() {}
    virtual bool AbortRequested() const { return false; }
};

// Where the print loop draws: one print job per copy.
class TPrintDevice {
public:
    virtual ~TPrintDevice();
    // Starts job Copy (from 1): the canvas to draw on and the device's pixels per
    // millimetre; null when the job cannot start, with the reason in Error.
    virtual TReportCanvas* BeginJob(int Copy, double& PxPerMm, QString& Error) = 0;
    // A fresh sheet for the next page.
    virtual bool NewPage(QString& Error) = 0;
    // Ends the job begun last (also after an abort, so the sheets drawn are printed).
    virtual bool EndJob(QString& Error) = 0;
};

class TReportEngine {
public:
    TReportEngine();
    virtual ~TReportEngine();
    TReportEngine(const TReportEngine&) = delete;
    TReportEngine& operator=(const TReportEngine&) = delete;

    // Start a new report with every default.
    virtual void ResetReport();
    // Store one report command line.
    void AddCommand(const QString& Line);

    // Draw page Page (0 to LastPage) onto Canvas for the current target; for the mail
    // text Canvas may be null and the text cells go to the text cell writer.
    void RenderPage(int Page, TReportCanvas* Canvas);

    // Prints the current page or all pages, Copies times (below 1 counts as 1), each
    // copy one job of Device; the loop asks Loop before every page of all pages and
    // stops on an abort, and no copy starts after one. The current page and the
    // target are as before afterwards. False when a job failed, with the reason in
    // Error; the jobs before it are printed.
    bool PrintPages(TPrintDevice& Device, bool AllPages, int Copies, TReportLoop& Loop, QString& Error);
    // Renders every page into the mail text (emptied first), asking Loop before every
    // page; after an abort the text holds the pages rendered so far. The current page
    // and the target are as before afterwards.
    const QStringList& RenderMailText(TReportLoop& Loop);

    // Pixels per millimetre of the target in use: the printer's while printing,
    // the screen's at the zoom otherwise.
    double PxPerMm() const;

    // The style record of a section (1 header, 2 body, 3 footer).
    const TSectionStyle& Style(int Section) const { return FSectionStyles[std::size_t(Section - 1)]; }

    // --- the stored report ---
    const QStringList& Page(int Index) const { return FPages[std::size_t(Index)]; }
    const QStringList& HeaderLines() const { return FHeaderLines; }
    const QStringList& FollowHeaderLines() const { return FFollowHeaderLines; }
    const QStringList& FooterLines() const { return FFooterLines; }
    int ReceivePage() const { return FReceivePage; }
    int LastPage() const { return FLastPage; }
    double PosY() const { return FPosY; }
    double BodyTop() const { return FBodyTop; }
    double FollowBodyTop() const { return FFollowBodyTop; }
    int Section() const { return FSection; }
    bool InHeader() const { return FInHeader; }
    double MarginLeft() const { return FMarginLeft; }
    double MarginTop() const { return FMarginTop; }
    double MarginBottom() const { return FMarginBottom; }
    double PageHeight() const { return FPageHeight; }
    double PageWidth() const { return FPageWidth; }
    const QString& Title() const { return FTitle; }
    int BarcodeType() const { return FBarcodeType; }
    double BarcodeHeight() const { return FBarcodeHeight; }
    double BarcodeModule() const { return FBarcodeModule; }
    int BarcodeAngle() const { return FBarcodeAngle; }
    int MailMode() const { return FMailMode; }
    const QString& MailRecipient() const { return FMailRecipient; }
    const QString& MailSender() const { return FMailSender; }
    const QString& MailSubject() const { return FMailSubject; }
    // The window's caption.
    const QString& Caption() const { return FCaption; }

    // --- the view ---
    // The shown page, kept within 0 … LastPage.
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int Page);
    // The pressed state of the landscape button, which drawing and printing read as
    // the orientation; pressing it does not paginate the report again.
    bool Landscape() const { return FLandscape; }
    void SetLandscape(bool Landscape) { FLandscape = Landscape; }
    int Zoom() const { return FZoom; }
    void SetZoom(int Zoom) { FZoom = Zoom; }
    double ScreenPxPerMm() const { return FScreenPxPerMm; }
    void SetScreenPxPerMm(double PxPerMm) { FScreenPxPerMm = PxPerMm; }
    double PrinterPxPerMm() const { return FPrinterPxPerMm; }
    void SetPrinterPxPerMm(double PxPerMm) { FPrinterPxPerMm = PxPerMm; }
    TOutputTarget Target() const { return FTarget; }
    void SetTarget(TOutputTarget Target) { FTarget = Target; }

    // --- drawing state, for the text cell writer and the picture and barcode drawing ---
    double PosX() const { return FPosX; }
    int TextLine() const { return FTextLine; }
    // The mail text: the grid lines that the text cell writer fills.
    const QStringList& TextLines() const { return FTextLines; }
    QStringList& TextLines() { return FTextLines; }
    // Grid line of a vertical position on the current page.
    int TextLineOf(double Y) const;

    // Provided by the mail text rendering and the pictures and barcodes; not owned.
    // They start as the engine's own text grid and picture and barcode drawing; null
    // leaves the position and state effects of their lines and gives no output.
    TTextCellWriter* TextCellWriter() const { return FTextCellWriter; }
    void SetTextCellWriter(TTextCellWriter* Writer) { FTextCellWriter = Writer; }
    TReportGraphics* Graphics() const { return FGraphics; }
    void SetGraphics(TReportGraphics* Graphics) { FGraphics = Graphics; }

protected:
    // The window shows these; the plain engine only keeps them.
    virtual void CaptionChanged() {}
    virtual void OrientationChanged() {}

private:
    class PageDrawing; // PageRenderer.cpp

    // --- report state ---
    std::array<QStringList, ReportMaxPage + 1> FPages;
    QStringList FHeaderLines;
    QStringList FFollowHeaderLines;
    QStringList FFooterLines;
    int FReceivePage = 0;
    int FLastPage = 0;
    int FCurrentPage = 0;
    double FPosY = 10;
    double FBodyTop = 10;
    double FFollowBodyTop = 10;
    double FSavedY = 0;
    int FSection = secBody;
    bool FInHeader = false;
    bool FInFollowHeader = false;
    bool FInFooter = false;
    std::array<TSectionStyle, 3> FSectionStyles;
    double FMarginLeft = 10;
    double FMarginRight = 0;
    double FMarginTop = 10;
    double FMarginBottom = 10;
    double FPageHeight = 297;
    double FPageWidth = 210;
    QString FTitle;
    int FBarcodeType = 1;
    double FBarcodeHeight = 10;
    double FBarcodeModule = 0.4;
    int FBarcodeAngle = 0;
    int FMailMode = 0;
    QString FMailRecipient;
    QString FMailSender;
    QString FMailSubject;
    QString FCaption = QStringLiteral("Ausgabe");
    bool FLandscape = false;

    // --- drawing state ---
    double FPosX = 10;
    int FTextLine = 0;
    TOutputTarget FTarget = TOutputTarget::Preview;
    int FZoom = 80;
    double FPrinterPxPerMm = 600 / 25.4;
    double FScreenPxPerMm = 96 / 25.4;
    QStringList FTextLines;

    TTextCellWriter* FTextCellWriter = nullptr;
    TReportGraphics* FGraphics = nullptr;
    std::unique_ptr<TTextGridWriter> FOwnTextCellWriter;
    std::unique_ptr<TReportGraphicsDrawer> FOwnGraphics;

    TSectionStyle& style(int Section) { return FSectionStyles[std::size_t(Section - 1)]; }
    void SetOrientation(bool Landscape);
    bool StoreStructural(const QString& Code, const QString& Line);
    void UpdateEstimate(const QString& Code, const QString& Line);
    void BreakTest();
    void StartNewPage();
};
