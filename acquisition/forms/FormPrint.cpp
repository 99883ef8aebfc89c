#include "acquisition/forms/FormPrint.h"

#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/Report.h"
#include "acquisition/forms/ReportIcons.h"
#include "acquisition/reports/ReportCanvas.h"
#include "acquisition/reports/ReportFile.h"
#include "common/Helpers.h"
#include "platform/gui/PlacementStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// While a print or mail loop lets messages through, only the abort button may act:
// everything else would draw through RenderCurrentPage onto the printer sheet or
// into the text grid.
class TLoopInputFilter : public QObject {
public:
    explicit TLoopInputFilter(QWidget* allowed) : FAllowed(allowed) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Window-level events still have to reach the abort button; they are judged
        // when they arrive at their widget.
        if (!watched->isWidgetType()) return false;
        // A box that opens inside the loop (an error, a notice) must stay answerable.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && static_cast<QWidget*>(watched)->window() == modal)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return watched != FAllowed;
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* FAllowed;
};

template <typename F> struct OnExit {
    F Fn;
    ~OnExit() { Fn(); }
};
template <typename F> OnExit(F) -> OnExit<F>;

bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The file of the n-th print job when printing into a file: "name_n.ext".
QString jobFileName(const QString& file, int job) {
    if (job <= 1) return file;
    const QFileInfo fi(file);
    const QString suffix = fi.suffix();
    return fi.path() + u'/' + fi.completeBaseName() + u'_' + QString::number(job) +
           (suffix.isEmpty() ? QString() : u'.' + suffix);
}

const QString NoMailLayerText =
    QStringLiteral("Der Versand als Email ist in dieser Programmversion nicht verfügbar.");
const QString PrintStartFailedText = QStringLiteral("Der Druckauftrag konnte nicht gestartet werden.");

} // namespace

TPreviewImage::TPreviewImage(TFormPrint* form, QWidget* parent) : QWidget(parent), FForm(form) {
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FForm->Image1Paint(p);
}

void TPreviewImage::mousePressEvent(QMouseEvent* event) {
    FForm->Image1MouseDown(event->button(), event->position().toPoint());
}

TFormPrint::TFormPrint(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      Engine(*this) {
    FormPrint = this;
    setObjectName(QStringLiteral("FormPrint"));
    setWindowTitle(Engine.FCaption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(SpeedBar);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollContent = new QWidget;
    ScrollBox1->setWidget(ScrollContent);
    Image1 = new TPreviewImage(this, ScrollContent);
    layout->addWidget(ScrollBox1, 1);

    resize(804, 453);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetRegistry(QStringLiteral("RUSKA"), QStringLiteral("Print"));

    // The window sees key presses before its controls (Enter closes it), and the page
    // field opens the page input on a click.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    SetupPreviewSize();
}

TFormPrint::~TFormPrint() {
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
    if (FormPrint == this) FormPrint = nullptr;
}

void TFormPrint::buildToolBar() {
    SpeedBar = new QWidget(this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setFixedHeight(34);
    auto* bar = new QHBoxLayout(SpeedBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(1);

    auto tool = [this, bar](const char* name, TReportGlyph glyph, const QString& hint, bool showHint) {
        auto* b = new QToolButton(SpeedBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ReportIcon(glyph));
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(30, 30);
        b->setAutoRaise(true);
        b->setProperty("Hint", hint);
        if (showHint) b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    auto checkable = [](QToolButton* b, QButtonGroup* group) {
        b->setCheckable(true);
        group->addButton(b);
        return b;
    };

    Btclose = tool("Btclose", TReportGlyph::Close, QStringLiteral("Fenster schließen"), false);
    bar->addSpacing(6);
    ButtonSeitezur = tool("ButtonSeitezur", TReportGlyph::Back, QStringLiteral("Seite zurück"), true);
    EditSeite = new QLineEdit(SpeedBar);
    EditSeite->setObjectName(QStringLiteral("EditSeite"));
    EditSeite->setReadOnly(true);
    EditSeite->setAlignment(Qt::AlignCenter);
    EditSeite->setFixedWidth(64);
    QPalette pal = EditSeite->palette();
    pal.setColor(QPalette::Base, Qt::white);
    EditSeite->setPalette(pal);
    EditSeite->setToolTip(QStringLiteral("Aktuelle Seite, Click für Seitenwahl"));
    EditSeite->setProperty("Hint", EditSeite->toolTip());
    bar->addWidget(EditSeite);
    ButtonSeiteVor = tool("ButtonSeiteVor", TReportGlyph::Forward, QStringLiteral("Seite vor"), true);
    bar->addSpacing(6);

    FZoomGroup = new QButtonGroup(this);
    FZoomGroup->setExclusive(true);
    BtZoom60 = checkable(tool("BtZoom60", TReportGlyph::Zoom60, QStringLiteral("Verkleinern 60%"), true),
                         FZoomGroup);
    btZoom80 = checkable(tool("btZoom80", TReportGlyph::Zoom80, QStringLiteral("Verkleinern 80%"), true),
                         FZoomGroup);
    btZoom100 = checkable(tool("btZoom100", TReportGlyph::Zoom100, QStringLiteral("Normale Größe"), true),
                          FZoomGroup);
    btzoom120 = checkable(tool("btzoom120", TReportGlyph::Zoom120, QStringLiteral("Vergrößern 120%"), true),
                          FZoomGroup);
    btZoom80->setChecked(true);
    bar->addSpacing(6);

    FOrientationGroup = new QButtonGroup(this);
    FOrientationGroup->setExclusive(true);
    BtPortrait = checkable(tool("BtPortrait", TReportGlyph::Portrait, QStringLiteral("Hochformat"), true),
                           FOrientationGroup);
    BtLandscape = checkable(tool("BtLandscape", TReportGlyph::Landscape, QStringLiteral("Querformat"), true),
                            FOrientationGroup);
    BtPortrait->setChecked(true);
    bar->addSpacing(6);

    ButtonPrint = tool("ButtonPrint", TReportGlyph::PrintPage, QStringLiteral("Diese Seite drucken"), true);
    BtDruckAlle = tool("BtDruckAlle", TReportGlyph::PrintAll, QStringLiteral("Alle Seiten drucken"), true);
    // Not in the layout: it lies over the two print buttons while a loop runs.
    BtAbbruch = new QPushButton(QStringLiteral("Abbruch"), SpeedBar);
    BtAbbruch->setObjectName(QStringLiteral("BtAbbruch"));
    BtAbbruch->hide();
    BtSetup = tool("BtSetup", TReportGlyph::Setup, QStringLiteral("Drucker Setup"), true);
    bar->addSpacing(6);

    Label1 = new QLabel(QStringLiteral("Kopien"), SpeedBar);
    Label1->setObjectName(QStringLiteral("Label1"));
    bar->addWidget(Label1);
    EditKopien = new QSpinBox(SpeedBar);
    EditKopien->setObjectName(QStringLiteral("EditKopien"));
    EditKopien->setRange(1, 99);
    EditKopien->setValue(1);
    bar->addWidget(EditKopien);
    bar->addSpacing(6);
    BtSave = tool("BtSave", TReportGlyph::Save, QStringLiteral("Ausdruck speichern"), true);
    BtLoad = tool("BtLoad", TReportGlyph::Load, QStringLiteral("Aus Datei laden"), true);

    BtEmail = tool("BtEmail", TReportGlyph::Mail, QStringLiteral("Report als Email"), false);
    QFont mailFont(QStringLiteral("Times New Roman"));
    mailFont.setPixelSize(21);
    mailFont.setBold(true);
    BtEmail->setFont(mailFont);
    BtEmail->hide();
    bar->addStretch(1);

    connect(Btclose, &QToolButton::clicked, this, &TFormPrint::BtcloseClick);
    connect(ButtonSeitezur, &QToolButton::clicked, this, &TFormPrint::ButtonSeitezurClick);
    connect(ButtonSeiteVor, &QToolButton::clicked, this, &TFormPrint::ButtonSeiteVorClick);
    connect(BtZoom60, &QToolButton::clicked, this, [this] { ZoomClick(60); });
    connect(btZoom80, &QToolButton::clicked, this, [this] { ZoomClick(80); });
    connect(btZoom100, &QToolButton::clicked, this, [this] { ZoomClick(100); });
    connect(btzoom120, &QToolButton::clicked, this, [this] { ZoomClick(120); });
    connect(BtPortrait, &QToolButton::clicked, this, &TFormPrint::BtPortraitClick);
    connect(BtLandscape, &QToolButton::clicked, this, &TFormPrint::BtLandscapeClick);
    connect(ButtonPrint, &QToolButton::clicked, this, &TFormPrint::ButtonPrintClick);
    connect(BtDruckAlle, &QToolButton::clicked, this, &TFormPrint::BtDruckAlleClick);
    connect(BtAbbruch, &QPushButton::clicked, this, &TFormPrint::BtAbbruchClick);
    connect(BtSetup, &QToolButton::clicked, this, &TFormPrint::BtSetupClick);
    connect(BtEmail, &QToolButton::clicked, this, &TFormPrint::BtEmailClick);
    connect(BtSave, &QToolButton::clicked, this, &TFormPrint::BtSaveClick);
    connect(BtLoad, &QToolButton::clicked, this, &TFormPrint::BtLoadClick);
}

QPrinter& TFormPrint::Printer() {
    // Made on first use: finding the system's printers is not for the program's start.
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

void TPreviewEngine::CaptionChanged() {
    FForm.CaptionChanged();
}

void TPreviewEngine::OrientationChanged() {
    FForm.OrientationChanged();
}

void TFormPrint::CaptionChanged() {
    setWindowTitle(Engine.FCaption);
}

void TFormPrint::OrientationChanged() {
    (Engine.FLandscape ? BtLandscape : BtPortrait)->setChecked(true);
}

void TFormPrint::ResetReport() {
    Engine.ResetReport();
    EditKopien->setValue(1);
    Image1->setCursor(Qt::ArrowCursor);
}

void TFormPrint::ShowReport() {
    BtEmail->setVisible(Engine.FMailMode > 0);
    if (Engine.FMailMode >= 2) {
        BtEmailClick();
        return;
    }
    if (FPrinter) FPrinter->setPrinterName(QPrinterInfo::defaultPrinterName());
    if (isVisible()) {
        SetupPreviewSize();
        Engine.FCurrentPage = 0;
        UpdatePageDisplay();
        RenderCurrentPage();
    } else {
        show();
    }
}

void TFormPrint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    if (isMinimized()) showNormal();
    SetupPreviewSize();
    Engine.FCurrentPage = 0;
    UpdatePageDisplay();
}

void TFormPrint::closeEvent(QCloseEvent* event) {
    if (FLoopRunning)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TFormPrint::keyPressEvent(QKeyEvent* event) {
    if (isEnterKey(event) && !FLoopRunning)
        close();
    else
        QWidget::keyPressEvent(event);
}

bool TFormPrint::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterKey(event)) {
        if (!FLoopRunning) close();
        return true;
    }
    if (watched == EditSeite && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        EditSeiteClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormPrint::SetupPreviewSize() {
    Engine.FScreenPxPerMm = Image1->logicalDpiX() / 25.4;
    const double k = Engine.FScreenPxPerMm * Engine.FZoom / 100.0;
    int w = 6 + RoundEven(210 * k);
    int h = 6 + RoundEven(297 * k);
    if (Engine.FLandscape) std::swap(w, h);
    const int left = std::max(0, (width() - w) / 2);
    ScrollContent->resize(left + w, h);
    Image1->setGeometry(left, 0, w, h);
}

void TFormPrint::DrawPreviewSheet() {
    const qreal dpr = Image1->devicePixelRatioF();
    const QSize size = Image1->size() * dpr;
    if (FPreviewImage.size() != size) {
        FPreviewImage = QImage(size, QImage::Format_RGB32);
        FPreviewImage.setDevicePixelRatio(dpr);
    }
    FPreviewImage.fill(Qt::white);
    const int w = Image1->width(), h = Image1->height();
    QPainter p(&FPreviewImage);
    p.setPen(QPen(Qt::black, 1));
    const QPoint frame[] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    p.drawPolyline(frame, 5);
    p.setPen(QPen(Qt::black, 2));
    const QPoint shadow[] = {{w - 2, 1}, {w - 2, h - 2}, {0, h - 2}};
    p.drawPolyline(shadow, 3);
}

void TFormPrint::renderPreview() {
    DrawPreviewSheet();
    Engine.FScreenPxPerMm = Image1->logicalDpiX() / 25.4;
    QPainter p(&FPreviewImage);
    TPainterCanvas canvas(p);
    Engine.RenderPage(Engine.FCurrentPage, &canvas);
}

void TFormPrint::RenderCurrentPage() {
    if (Engine.FTextMode) {
        Engine.RenderPage(Engine.FCurrentPage, nullptr);
    } else if (Engine.FPrinting) {
        if (FPrinterCanvas) Engine.RenderPage(Engine.FCurrentPage, FPrinterCanvas);
    } else {
        renderPreview();
        FPreviewFresh = true;
        Image1->update();
    }
}

void TFormPrint::Image1Paint(QPainter& Painter) {
    // During a loop the page image shows what it showed before; every other repaint
    // draws the page anew.
    if (!FLoopRunning && !FPreviewFresh) renderPreview();
    FPreviewFresh = false;
    Painter.fillRect(Image1->rect(), Qt::white);
    Painter.drawImage(0, 0, FPreviewImage);
}

void TFormPrint::UpdatePageDisplay() {
    Engine.FCurrentPage = EnsureRange(Engine.FCurrentPage, 0, Engine.FLastPage);
    EditSeite->setText(QString::number(Engine.FCurrentPage + 1) + u'/' +
                       QString::number(Engine.FLastPage + 1));
    ButtonSeitezur->setEnabled(Engine.FCurrentPage > 0);
    ButtonSeiteVor->setEnabled(Engine.FCurrentPage < Engine.FLastPage);
}

void TFormPrint::BtcloseClick() {
    close();
}

void TFormPrint::ButtonSeitezurClick() {
    --Engine.FCurrentPage;
    UpdatePageDisplay();
    RenderCurrentPage();
}

void TFormPrint::ButtonSeiteVorClick() {
    ++Engine.FCurrentPage;
    UpdatePageDisplay();
    RenderCurrentPage();
}

void TFormPrint::EditSeiteClick() {
    QInputDialog dlg(this);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(QStringLiteral("Neue Seite wählen"));
    dlg.setLabelText(QStringLiteral("Seite (max ") + QString::number(Engine.FLastPage + 1) + u')');
    dlg.setTextValue(QString::number(Engine.FCurrentPage + 1));
    if (dlg.exec() != QDialog::Accepted) return;
    Engine.FCurrentPage = EnsureRange(StrToIntLoose(dlg.textValue()), 1, Engine.FLastPage + 1) - 1;
    UpdatePageDisplay();
    RenderCurrentPage();
}

void TFormPrint::ZoomClick(int Zoom) {
    Engine.FZoom = Zoom;
    SetupPreviewSize();
}

void TFormPrint::BtPortraitClick() {
    Engine.FLandscape = false;
    SetupPreviewSize();
}

void TFormPrint::BtLandscapeClick() {
    Engine.FLandscape = true;
    SetupPreviewSize();
}

void TFormPrint::Image1MouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    if (Button != Qt::LeftButton) return;
    ScrollBox1->horizontalScrollBar()->setValue(Pos.x() - ScrollBox1->width() / 2);
    ScrollBox1->verticalScrollBar()->setValue(Pos.y() - ScrollBox1->height() / 2);
}

void TFormPrint::BtSetupClick() {
    QPrintDialog dlg(&Printer(), this);
    dlg.exec();
    SetupPreviewSize();
}

void TFormPrint::ButtonPrintClick() {
    PrintPages(false, EditKopien->value());
}

void TFormPrint::BtDruckAlleClick() {
    PrintPages(true, EditKopien->value());
}

void TFormPrint::BtAbbruchClick() {
    FAbortRequested = true;
}

void TFormPrint::beginLoop() {
    FAbortRequested = false;
    BtAbbruch->setGeometry(ButtonPrint->geometry().united(BtDruckAlle->geometry()));
    BtAbbruch->show();
    BtAbbruch->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FLoopRunning = true;
    FLoopInputFilter = std::make_unique<TLoopInputFilter>(BtAbbruch);
    qApp->installEventFilter(FLoopInputFilter.get());
}

void TFormPrint::endLoop() {
    if (!FLoopRunning) return;
    qApp->removeEventFilter(FLoopInputFilter.get());
    FLoopInputFilter.reset();
    FLoopRunning = false;
}

bool TFormPrint::printJobs(bool AllPages, int Copies) {
    QPrinter& printer = Printer();
    printer.setPageOrientation(Engine.FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(Engine.FTitle);
    const QString file = printer.outputFileName();
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty();
    OnExit restoreFile{[&] {
        if (toFile) printer.setOutputFileName(file);
    }};
    for (int copy = 1; copy <= Copies && !FAbortRequested; ++copy) {
        // One job per copy; into a file each job needs a file of its own.
        if (toFile) printer.setOutputFileName(jobFileName(file, copy));
        QPainter painter;
        if (!painter.begin(&printer)) return false;
        Engine.FPrinterPxPerMm = printer.logicalDpiX() / 25.4;
        TPainterCanvas canvas(painter);
        FPrinterCanvas = &canvas;
        OnExit dropCanvas{[this] { FPrinterCanvas = nullptr; }};
        if (AllPages) {
            for (int page = 0; page <= Engine.FLastPage; ++page) {
                QApplication::processEvents();
                if (FAbortRequested) break;
                if (page > 0) printer.newPage();
                Engine.FCurrentPage = page;
                RenderCurrentPage();
            }
        } else {
            RenderCurrentPage();
        }
        painter.end();
    }
    return true;
}

void TFormPrint::PrintPages(bool AllPages, int Copies) {
    if (FLoopRunning) return;
    if (Copies < 1) Copies = 1;
    const int savedPage = Engine.FCurrentPage;
    bool started = true;
    {
        beginLoop();
        OnExit cleanUp{[this] {
            endLoop();
            Engine.FPrinting = false;
            FPrinterCanvas = nullptr;
            QApplication::restoreOverrideCursor();
            BtAbbruch->hide();
        }};
        Engine.FPrinting = true;
        started = printJobs(AllPages, Copies);
        endLoop();
        Engine.FPrinting = false;
        Engine.FCurrentPage = savedPage;
        RenderCurrentPage();
    }
    if (!started) ShowError(PrintStartFailedText);
}

void TFormPrint::BtEmailClick() {
    if (FLoopRunning) return;
    if (Engine.FMailRecipient.isEmpty() || !Engine.FMailRecipient.contains(u'@')) {
        ShowError(QStringLiteral("Keine gültige Email-Adresse (") + Engine.FMailRecipient + u')');
        return;
    }
    if (!FMailAssistant) {
        ShowError(NoMailLayerText);
        return;
    }
    const int savedPage = Engine.FCurrentPage;
    beginLoop();
    OnExit cleanUp{[this] {
        endLoop();
        Engine.FPrinting = false;
        Engine.FTextMode = false;
        QApplication::restoreOverrideCursor();
        BtAbbruch->hide();
    }};
    Engine.FPrinting = false;
    Engine.FTextMode = true;
    Engine.FTextLines.clear();
    Printer().setPageOrientation(Engine.FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    for (int page = 0; page <= Engine.FLastPage; ++page) {
        QApplication::processEvents();
        if (FAbortRequested) break;
        Engine.FCurrentPage = page;
        RenderCurrentPage();
    }
    endLoop();
    Engine.FTextMode = false;
    Engine.FCurrentPage = savedPage;
    RenderCurrentPage();
    FMailAssistant(Engine.FMailMode, Engine.FMailSender, Engine.FMailRecipient, Engine.FMailSubject,
                   Engine.FTextLines);
}

QString TFormPrint::askReportFile(bool Save) {
    QFileDialog dlg(this);
    dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An existing file is overwritten without asking.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setNameFilters({QStringLiteral("Druckdateien (*.pmt)"), QStringLiteral("Alle Dateien (*)")});
    dlg.setDefaultSuffix(QStringLiteral("pmt"));
    if (dlg.exec() != QDialog::Accepted) return {};
    const QStringList files = dlg.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void TFormPrint::BtSaveClick() {
    if (FLoopRunning) return;
    const QString file = askReportFile(true);
    if (file.isEmpty()) return;
    QString error;
    bool saved = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        OnExit restoreCursor{[] { QApplication::restoreOverrideCursor(); }};
        saved = SaveReportFile(Engine, file, error);
    }
    if (!saved)
        ShowError(QStringLiteral("Fehler beim Speichern von \"") + file + QStringLiteral("\": ") + error);
}

void TFormPrint::BtLoadClick() {
    if (FLoopRunning) return;
    const QString file = askReportFile(false);
    if (file.isEmpty()) return;
    LoadPrintImage(file);
}

void TFormPrint::LoadPrintImage(const QString& FileName) {
    if (FLoopRunning) return;
    ResetReport();
    QString error;
    bool loaded = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        OnExit restoreCursor{[] { QApplication::restoreOverrideCursor(); }};
        loaded = LoadReportFile(Engine, FileName, error);
    }
    // Loading does not end the report the way a producer does, so the mail button
    // follows the loaded report here; a report that asks for mail is never sent at once.
    BtEmail->setVisible(Engine.FMailMode > 0);
    if (!isVisible()) show();
    SetupPreviewSize();
    Engine.FCurrentPage = 0;
    UpdatePageDisplay();
    RenderCurrentPage();
    if (!loaded)
        ShowError(QStringLiteral("Fehler beim Laden von \"") + FileName + QStringLiteral("\": ") + error);
}
