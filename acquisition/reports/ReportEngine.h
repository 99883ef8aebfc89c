#pragma once
// The report engine without any window: the report state, the storing of report
// command lines with the page breaks of the position estimate, and the drawing of one
// stored page onto a canvas (PageRenderer.cpp). The report window holds the single
// instance; tests and benchmarks use the class on its own.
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

    // Draw page Page (0 to FLastPage) onto Canvas; with FTextMode set, Canvas may be null
    // and the text cells go to FTextCellWriter.
    void RenderPage(int Page, TReportCanvas* Canvas);

    // Pixels per millimetre of the target in use: the printer's while printing,
    // the screen's at the zoom otherwise.
    double PxPerMm() const;

    // The style record of a section (1 header, 2 body, 3 footer).
    TSectionStyle& Style(int Section) { return FSectionStyles[std::size_t(Section - 1)]; }
    const TSectionStyle& Style(int Section) const { return FSectionStyles[std::size_t(Section - 1)]; }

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

    // The window's caption and the pressed state of its landscape button, which is
    // what drawing and printing read as the orientation.
    QString FCaption = QStringLiteral("Ausgabe");
    bool FLandscape = false;

    // --- drawing state ---
    double FPosX = 10;
    int FTextLine = 0;
    bool FTextMode = false;
    bool FPrinting = false;
    int FZoom = 80;
    double FPrinterPxPerMm = 600 / 25.4;
    double FScreenPxPerMm = 96 / 25.4;
    QStringList FTextLines;

    // Provided by the mail text rendering and the pictures and barcodes; not owned.
    // They start as the engine's own text grid and picture and barcode drawing.
    TTextCellWriter* FTextCellWriter = nullptr;
    TReportGraphics* FGraphics = nullptr;

    // Grid line of a vertical position on the current page.
    int TextLineOf(double Y) const;

protected:
    // The window shows these; the plain engine only keeps them.
    virtual void CaptionChanged() {}
    virtual void OrientationChanged() {}

private:
    std::unique_ptr<TTextGridWriter> FOwnTextCellWriter;
    std::unique_ptr<TReportGraphicsDrawer> FOwnGraphics;

    void SetOrientation(bool Landscape);
    bool StoreStructural(const QString& Code, const QString& Line);
    void UpdateEstimate(const QString& Code, const QString& Line);
    void BreakTest();
    void StartNewPage();
};
