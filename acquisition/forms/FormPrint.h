#pragma once
// The report window: holds the one report (TReportEngine), previews it page by page
// at four zoom steps, prints the current page or all pages, and starts the mail
// rendering when the report asks for it. Created hidden at program start; closing it
// only hides it.
//
// Errors: the engine and the report files return false with the reason as text; the
// window shows that in the error box (a failed print also names "Drucker Setup") and
// stays usable.
#include "acquisition/reports/ReportEngine.h"

#include <functional>
#include <memory>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TFormPrint;
class TFormStorage;

// The page image: a white paint box whose every repaint draws the current page.
class TPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewImage(TFormPrint* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TFormPrint* FForm;
};

// Hands a rendered report to the mail assistant: mode, sender, recipient, subject, lines.
using TMailAssistantFn = std::function<void(int Mode, const QString& Sender, const QString& Recipient,
                                            const QString& Subject, const QStringList& Lines)>;

// The engine of the report window: tells the window when the caption or the
// orientation changes.
class TPreviewEngine : public TReportEngine {
public:
    explicit TPreviewEngine(TFormPrint& Form) : FForm(Form) {}

protected:
    void CaptionChanged() override;
    void OrientationChanged() override;

private:
    TFormPrint& FForm;
};

class TFormPrint : public QWidget {
    Q_OBJECT
public:
    explicit TFormPrint(QWidget* parent = nullptr);
    ~TFormPrint() override;

    // The one report: its lines, pages and drawing state.
    TPreviewEngine Engine;

    void ResetReport();
    // End of a report: show the preview, or mail the report at once when it asks for that.
    void ShowReport();
    // Draws the engine's current page for its target: into the mail text, or on the
    // page image (the print loop draws its sheets itself).
    void RenderCurrentPage();
    void PrintPages(bool AllPages, int Copies);
    void SetupPreviewSize();
    void DrawPreviewSheet();
    void UpdatePageDisplay();
    // Replaces the held report by the lines of a report file and shows it.
    void LoadPrintImage(const QString& FileName);

    // The mail layer: without it the mail button can only say that mailing is not available.
    void SetMailAssistant(TMailAssistantFn Fn) { FMailAssistant = std::move(Fn); }

    // The printer the window prints on (the system's default one until the set-up
    // dialog chooses another). Printing to a PDF file writes one file per copy: the
    // second copy goes to "<name>_2.pdf", and so on. A print that fails leaves a new
    // printer in its place (with the same choice), so ask for it again afterwards.
    QPrinter& Printer();
    // The page image as last drawn.
    const QImage& PreviewImage() const { return FPreviewImage; }
    // True while a print or mail loop runs.
    bool LoopRunning() const { return FLoopRunning; }

    bool FAbortRequested = false;

    // Components, by the names the report window's controls have.
    QWidget* SpeedBar;
    QToolButton* Btclose;
    QToolButton* ButtonSeitezur;
    QLineEdit* EditSeite;
    QToolButton* ButtonSeiteVor;
    QToolButton* BtZoom60;
    QToolButton* btZoom80;
    QToolButton* btZoom100;
    QToolButton* btzoom120;
    QToolButton* BtPortrait;
    QToolButton* BtLandscape;
    QToolButton* ButtonPrint;
    QToolButton* BtDruckAlle;
    QPushButton* BtAbbruch;
    QToolButton* BtSetup;
    QLabel* Label1;
    QSpinBox* EditKopien;
    QToolButton* BtSave;
    QToolButton* BtLoad;
    QToolButton* BtEmail;
    QScrollArea* ScrollBox1;
    QWidget* ScrollContent;
    TPreviewImage* Image1;
    TFormStorage* FormStorage1;

    // Event handlers.
    void BtcloseClick();
    void ButtonSeitezurClick();
    void ButtonSeiteVorClick();
    void EditSeiteClick();
    void ZoomClick(int Zoom);
    void BtPortraitClick();
    void BtLandscapeClick();
    void ButtonPrintClick();
    void BtDruckAlleClick();
    void BtAbbruchClick();
    void BtSetupClick();
    void BtEmailClick();
    void BtSaveClick();
    void BtLoadClick();
    void Image1MouseDown(Qt::MouseButton Button, const QPoint& Pos);
    void Image1Paint(QPainter& Painter);

    void CaptionChanged();
    void OrientationChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void renderPreview();
    void beginLoop();
    void endLoop();
    void replacePrinter();
    QString askReportFile(bool Save);

    std::unique_ptr<QPrinter> FPrinter;
    QString FPrinterFile;
    QImage FPreviewImage;
    bool FPreviewFresh = false;
    bool FLoopRunning = false;
    std::unique_ptr<QObject> FLoopInputFilter;
    QButtonGroup* FZoomGroup;
    QButtonGroup* FOrientationGroup;
    TMailAssistantFn FMailAssistant;
};
