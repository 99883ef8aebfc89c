/*
 * Shows a report in a preview window, where the user pages through it, zooms it, turns it to
 * portrait or landscape, prints one page or all pages as several copies, saves and loads report
 * files and hands the report to a mail assistant. Layout, pages and drawing belong to Engine; the
 * window supplies the surface: a TPainterCanvas over the cached FPreviewImage for the preview, a
 * TPrinterDevice for printing, and no canvas for mail text. Printing and mail run as loops that
 * let events through between pages. beginLoop and endLoop bracket them, install an
 * application-wide TLoopInputFilter so that only the abort button reacts, and set FLoopRunning,
 * which blocks closing and starting another loop. A preview render marks FPreviewFresh, so the
 * paint that follows shows that image instead of rendering the page a second time.
 */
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
#include <QResizeEvent>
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
    // FAllowed is the one widget whose mouse and key events get through; a null pointer would
    // block them for every widget.
    explicit TLoopInputFilter(QWidget* allowed) : FAllowed(allowed) {}

protected:
    // Installed on qApp, so it sees the events of every object in the program; returning true
    // swallows the event before it reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Window-level events still have to reach the abort button; they are judged
        // when they arrive at their widget.
        if (!watched->isWidgetType()) return false;
        // A box that opens inside the loop (an error, a notice) must stay answerable.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && static_cast<QWidget*>(watched)->window() == modal)
            return false;
        // Clicks and keys reach only the abort button. Wheel, shortcuts, context menus and touch
        // are blocked everywhere, the abort button included. Paint, resize and timer events fall
        // through to the default branch, so the windows keep drawing during the loop.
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
        // Ignoring the event as well as swallowing it marks the close as refused, so no window
        // closes while a page is being drawn.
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

// Runs Fn when the scope ends, on a normal exit or through an exception, so the cursor, the filter
// and the abort button are always put back.
template <typename F> struct OnExit {
    F Fn;
    ~OnExit() { Fn(); }
};
// Lets a caller write OnExit{lambda} without naming the lambda's type.
template <typename F> OnExit(F) -> OnExit<F>;

// Counts both the main Return key and the keypad Enter key; releases and every other event type
// return false.
bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The file of the n-th print job when printing into a file: "name_n.ext".
QString jobFileName(const QString& file, int job) {
    // Job 1 keeps the user's name. With "out/report.pdf", job 3 gives "out/report_3.pdf" and
    // "out/report" with job 2 gives "out/report_2". completeBaseName keeps any inner dots, so
    // "a.b.pdf" becomes "a.b_2.pdf".
    if (job <= 1) return file;
    const QFileInfo fi(file);
    const QString suffix = fi.suffix();
    return fi.path() + u'/' + fi.completeBaseName() + u'_' + QString::number(job) +
           (suffix.isEmpty() ? QString() : u'.' + suffix);
}

const QString NoMailLayerText =
    QStringLiteral("Der Versand als Email ist in dieser Programmversion nicht verfügbar.");
const QString PrintStartFailedText = QStringLiteral("Der Druckauftrag konnte nicht gestartet werden.");
const QString PrintFailedText = QStringLiteral("Der Druckauftrag wurde nicht angenommen.");
const QString PrinterSetupHintText = QStringLiteral("Bitte unter \"Drucker Setup\" einen Drucker wählen.");

} // namespace

// The page widget only forwards its paint and mouse-press events to the form. Image1Paint fills
// the whole rectangle, so WA_OpaquePaintEvent lets Qt skip erasing the background.
TPreviewImage::TPreviewImage(TFormPrint* form, QWidget* parent) : QWidget(parent), FForm(form) {
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FForm->Image1Paint(p);
}

// The position is in Image1's coordinates, which match the content coordinates the scroll bars
// use.
void TPreviewImage::mousePressEvent(QMouseEvent* event) {
    FForm->Image1MouseDown(event->button(), event->position().toPoint());
}

// CustomizeWindowHint keeps only the listed buttons: title, system menu, maximise and close, with
// no minimise. Engine receives the form so that it can call CaptionChanged and OrientationChanged
// back on it.
TFormPrint::TFormPrint(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      Engine(*this) {
    setObjectName(QStringLiteral("FormPrint"));
    setWindowTitle(Engine.Caption());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(SpeedBar);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The content keeps the size that SetupPreviewSize gives it, so scroll bars appear whenever
    // the page is larger than the view.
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

    // Sizes the page area for the engine's zoom and orientation before the window is first shown.
    SetupPreviewSize();
}

// The filter comes off every child first, so no event reaches eventFilter while the members are
// being destroyed.
TFormPrint::~TFormPrint() {
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

void TFormPrint::buildToolBar() {
    SpeedBar = new QWidget(this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setFixedHeight(34);
    auto* bar = new QHBoxLayout(SpeedBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(1);

    // Every button gets the "Hint" property, but only showHint adds a tool tip; the close and mail
    // buttons have none.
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
    // Adds the button to an exclusive group, so exactly one zoom and one orientation button stay
    // checked.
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
    // The field is read-only: the page changes only through the dialog that eventFilter opens on a
    // click.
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
    // The zoom and orientation buttons that start checked; they do not set the engine themselves.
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
    // Stays hidden until beginLoop lays it over the print buttons.
    BtAbbruch->hide();
    BtSetup = tool("BtSetup", TReportGlyph::Setup, QStringLiteral("Drucker Setup"), true);
    bar->addSpacing(6);

    Label1 = new QLabel(QStringLiteral("Kopien"), SpeedBar);
    Label1->setObjectName(QStringLiteral("Label1"));
    bar->addWidget(Label1);
    EditKopien = new QSpinBox(SpeedBar);
    EditKopien->setObjectName(QStringLiteral("EditKopien"));
    // The copy count, 1 to 99, is what both print buttons pass to PrintPages.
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
    // Shown only when ShowReport or LoadPrintImage finds a mail mode above 0.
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
    // The reference is valid until replacePrinter swaps FPrinter.
    return *FPrinter;
}

// Engine callbacks that pass the new caption or orientation on to the window.
void TPreviewEngine::CaptionChanged() {
    FForm.CaptionChanged();
}

void TPreviewEngine::OrientationChanged() {
    FForm.OrientationChanged();
}

void TFormPrint::CaptionChanged() {
    setWindowTitle(Engine.Caption());
}

void TFormPrint::OrientationChanged() {
    (Engine.Landscape() ? BtLandscape : BtPortrait)->setChecked(true);
}

// Clears the engine's report and sets the copies back to 1.
void TFormPrint::ResetReport() {
    Engine.ResetReport();
    EditKopien->setValue(1);
    Image1->setCursor(Qt::ArrowCursor);
}

// Mail mode 0 hides the mail button. A mode above 0 shows it, and 2 or more sends the mail at
// once, with no preview. An existing printer goes back to the system's default printer; one is not
// created here.
void TFormPrint::ShowReport() {
    BtEmail->setVisible(Engine.MailMode() > 0);
    if (Engine.MailMode() >= 2) {
        BtEmailClick();
        return;
    }
    if (FPrinter) FPrinter->setPrinterName(QPrinterInfo::defaultPrinterName());
    // An open window redraws from page 1 at once; a hidden one is set up by showEvent and then
    // rendered by the first paint.
    if (isVisible()) {
        SetupPreviewSize();
        Engine.SetCurrentPage(0);
        UpdatePageDisplay();
        RenderCurrentPage();
    } else {
        show();
    }
}

void TFormPrint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore, and keeps the
    // current page; only a show from the program returns to page 1.
    if (event->spontaneous()) return;
    if (isMinimized()) showNormal();
    SetupPreviewSize();
    Engine.SetCurrentPage(0);
    UpdatePageDisplay();
}

void TFormPrint::closeEvent(QCloseEvent* event) {
    // While a loop runs, closing is refused, so the form and its engine stay in place until the
    // loop ends.
    if (FLoopRunning)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TFormPrint::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The page stays centred in whatever width the window gets (maximised, restored).
    SetupPreviewSize();
}

void TFormPrint::keyPressEvent(QKeyEvent* event) {
    // Enter closes the window, except during a loop.
    if (isEnterKey(event) && !FLoopRunning)
        close();
    else
        QWidget::keyPressEvent(event);
}

// Installed on every child, so Enter is swallowed in all of them, even during a loop, and never
// reaches a control.
bool TFormPrint::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterKey(event)) {
        if (!FLoopRunning) close();
        return true;
    }
    // A left-button release on the read-only page field opens the page choice, and the event is
    // swallowed.
    if (watched == EditSeite && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        EditSeiteClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// At 96 dpi the screen has 3.78 px per mm, and zoom 80 gives k ≈ 3.024. The width is then 6 plus
// RoundEven(635.0) and the height 6 plus RoundEven(898.0); the 6 pixels leave room for the frame
// and the shadow. In landscape the two sizes swap.
void TFormPrint::SetupPreviewSize() {
    Engine.SetScreenPxPerMm(Image1->logicalDpiX() / 25.4);
    const double k = Engine.ScreenPxPerMm() * Engine.Zoom() / 100.0;
    int w = 6 + RoundEven(210 * k);
    int h = 6 + RoundEven(297 * k);
    if (Engine.Landscape()) std::swap(w, h);
    // Centres the page in the window's width; a window narrower than the page gets an offset of 0,
    // and the page scrolls instead.
    const int left = std::max(0, (width() - w) / 2);
    ScrollContent->resize(left + w, h);
    Image1->setGeometry(left, 0, w, h);
}

// The image is kept at device pixels, so it stays sharp on a scaled screen, and is reallocated
// only when its size changes. Each call starts from a white sheet with a 1-pixel frame and a
// 2-pixel shadow at the right and bottom.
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

// The screen scale is set again before every preview render, so the page is drawn in screen
// millimetres whatever scale the engine used last.
void TFormPrint::renderPreview() {
    DrawPreviewSheet();
    Engine.SetScreenPxPerMm(Image1->logicalDpiX() / 25.4);
    QPainter p(&FPreviewImage);
    TPainterCanvas canvas(p);
    Engine.RenderPage(Engine.CurrentPage(), &canvas);
}

void TFormPrint::RenderCurrentPage() {
    switch (Engine.Target()) {
    case TOutputTarget::MailText:
        // Without a canvas the engine renders the page only as mail text.
        Engine.RenderPage(Engine.CurrentPage(), nullptr);
        break;
    case TOutputTarget::Printer:
        // The print loop draws its sheets itself; a repaint then draws nothing.
        break;
    case TOutputTarget::Preview:
        renderPreview();
        // Marks the image as fresh, so the paint that update triggers draws it without rendering
        // again.
        FPreviewFresh = true;
        Image1->update();
        break;
    }
}

void TFormPrint::Image1Paint(QPainter& Painter) {
    // During a loop the page image shows what it showed before; every other repaint
    // draws the page anew.
    if (!FLoopRunning && !FPreviewFresh) renderPreview();
    // Only one paint uses a pre-rendered image; the next repaint outside a loop renders anew.
    FPreviewFresh = false;
    Painter.fillRect(Image1->rect(), Qt::white);
    Painter.drawImage(0, 0, FPreviewImage);
}

// Shows pages counted from 1: index 0 of five pages, LastPage 4, shows "1/5". Back is disabled on
// the first page and forward on the last.
void TFormPrint::UpdatePageDisplay() {
    Engine.SetCurrentPage(Engine.CurrentPage());
    EditSeite->setText(QString::number(Engine.CurrentPage() + 1) + u'/' +
                       QString::number(Engine.LastPage() + 1));
    ButtonSeitezur->setEnabled(Engine.CurrentPage() > 0);
    ButtonSeiteVor->setEnabled(Engine.CurrentPage() < Engine.LastPage());
}

void TFormPrint::BtcloseClick() {
    close();
}

void TFormPrint::ButtonSeitezurClick() {
    Engine.SetCurrentPage(Engine.CurrentPage() - 1);
    UpdatePageDisplay();
    RenderCurrentPage();
}

void TFormPrint::ButtonSeiteVorClick() {
    Engine.SetCurrentPage(Engine.CurrentPage() + 1);
    UpdatePageDisplay();
    RenderCurrentPage();
}

void TFormPrint::EditSeiteClick() {
    QInputDialog dlg(this);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(QStringLiteral("Neue Seite wählen"));
    dlg.setLabelText(QStringLiteral("Seite (max ") + QString::number(Engine.LastPage() + 1) + u')');
    dlg.setTextValue(QString::number(Engine.CurrentPage() + 1));
    if (dlg.exec() != QDialog::Accepted) return;
    // The text is read loosely, clamped to 1 through the page count and turned into an index: "9"
    // with five pages gives 5, which is index 4.
    Engine.SetCurrentPage(EnsureRange(StrToIntLoose(dlg.textValue()), 1, Engine.LastPage() + 1) - 1);
    UpdatePageDisplay();
    RenderCurrentPage();
}

void TFormPrint::ZoomClick(int Zoom) {
    // Only resizes the page; the repaint of the resized widget renders the page anew because
    // FPreviewFresh is false.
    Engine.SetZoom(Zoom);
    SetupPreviewSize();
}

void TFormPrint::BtPortraitClick() {
    Engine.SetLandscape(false);
    SetupPreviewSize();
}

void TFormPrint::BtLandscapeClick() {
    Engine.SetLandscape(true);
    SetupPreviewSize();
}

void TFormPrint::Image1MouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    if (Button != Qt::LeftButton) return;
    // A left click centres the view on the clicked point; the scroll bars clamp values that fall
    // outside their range.
    ScrollBox1->horizontalScrollBar()->setValue(Pos.x() - ScrollBox1->width() / 2);
    ScrollBox1->verticalScrollBar()->setValue(Pos.y() - ScrollBox1->height() / 2);
}

void TFormPrint::BtSetupClick() {
    QPrintDialog dlg(&Printer(), this);
    // The dialog's result is not checked: its settings stay on the printer, and the page is
    // resized afterwards.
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

// Lays the abort button over both print buttons, clears any earlier abort and installs the filter.
// The caller must put back the cursor and hide the button, which the OnExit blocks do.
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
    // The FLoopRunning guard lets both the explicit call and the OnExit call run it safely.
    if (!FLoopRunning) return;
    qApp->removeEventFilter(FLoopInputFilter.get());
    FLoopInputFilter.reset();
    FLoopRunning = false;
}

namespace {

// The window's side of the print and mail loops: the abort button acts between pages.
class TWindowLoop : public TReportLoop {
public:
    // Holds a reference to the form's flag, so a click handled in processEvents is seen at the
    // engine's next check.
    explicit TWindowLoop(const bool& AbortRequested) : FAbortRequested(AbortRequested) {}
    void ProcessMessages() override { QApplication::processEvents(); }
    bool AbortRequested() const override { return FAbortRequested; }

private:
    const bool& FAbortRequested;
};

// The printer as the engine's print device: one QPainter job per copy; into a PDF file
// each job gets a file of its own.
class TPrinterDevice : public TPrintDevice {
public:
    // Per-copy files are made only for PDF output that has a file name; otherwise every job goes
    // to the same output.
    explicit TPrinterDevice(QPrinter& Printer)
        : FPrinter(Printer), FFile(Printer.outputFileName()),
          FToFile(Printer.outputFormat() == QPrinter::PdfFormat && !FFile.isEmpty()) {}
    // The canvas is released before the painter ends, and the user's file name comes back, so the
    // next print starts from the name the user chose.
    ~TPrinterDevice() override {
        FCanvas.reset();
        if (FPainter.isActive()) FPainter.end();
        if (FToFile) FPrinter.setOutputFileName(FFile);
    }

    TReportCanvas* BeginJob(int Copy, double& PxPerMm, QString& Error) override {
        // Copy 1 writes to the user's file; later copies get "_n" names from jobFileName.
        if (FToFile) FPrinter.setOutputFileName(jobFileName(FFile, Copy));
        if (!FPainter.begin(&FPrinter)) {
            Error = PrintStartFailedText;
            return nullptr;
        }
        // The printer's scale goes back to the engine through PxPerMm.
        PxPerMm = FPrinter.logicalDpiX() / 25.4;
        FCanvas = std::make_unique<TPainterCanvas>(FPainter);
        return FCanvas.get();
    }
    bool NewPage(QString& Error) override {
        if (FPrinter.newPage()) return true;
        Error = PrintFailedText;
        return false;
    }
    bool EndJob(QString& Error) override {
        FCanvas.reset();
        if (FPainter.end()) return true;
        Error = PrintFailedText;
        return false;
    }

private:
    QPrinter& FPrinter;
    const QString FFile;
    const bool FToFile;
    QPainter FPainter;
    std::unique_ptr<TPainterCanvas> FCanvas;
};

} // namespace

void TFormPrint::replacePrinter() {
    // A QPrinter whose job did not start can stay "active" for good (its PDF engine
    // marks itself active before it finds no output) and then refuses every setting,
    // the set-up dialog's too. A fresh one keeps what the user had chosen.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (FPrinter) {
        const QString name = FPrinter->printerName();
        if (!name.isEmpty()) fresh->setPrinterName(name);
        if (FPrinter->outputFormat() == QPrinter::PdfFormat) {
            fresh->setOutputFormat(QPrinter::PdfFormat);
            // FPrinterFile is the name saved before the job, not one of the per-copy names.
            fresh->setOutputFileName(FPrinterFile);
        }
        fresh->setCopyCount(FPrinter->copyCount());
    }
    FPrinter = std::move(fresh);
}

void TFormPrint::PrintPages(bool AllPages, int Copies) {
    // A second print cannot start from inside a running loop.
    if (FLoopRunning) return;
    bool printed = true;
    QString error;
    {
        beginLoop();
        OnExit cleanUp{[this] {
            endLoop();
            QApplication::restoreOverrideCursor();
            BtAbbruch->hide();
        }};
        QPrinter& printer = Printer();
        printer.setPageOrientation(Engine.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setDocName(Engine.Title());
        // Saved before the device sets per-copy names, for replacePrinter.
        FPrinterFile = printer.outputFileName();
        {
            // The inner scope ends the device, which ends the painter and puts the file name back,
            // before the printer state is checked.
            TPrinterDevice device(printer);
            TWindowLoop loop(FAbortRequested);
            printed = Engine.PrintPages(device, AllPages, Copies, loop, error);
        }
        // Whatever went wrong, the next print gets a printer that takes settings again.
        if (!printed || printer.printerState() != QPrinter::Idle) replacePrinter();
        // The loop ends before the redraw, so the preview paint renders again instead of keeping
        // the old image.
        endLoop();
        RenderCurrentPage();
    }
    // The error box opens after the cleanup, so it is not under the filter and the wait cursor.
    if (!printed) ShowError(error + u'\n' + PrinterSetupHintText);
}

void TFormPrint::BtEmailClick() {
    if (FLoopRunning) return;
    // Requires a non-empty recipient that contains '@'; nothing further is checked.
    if (Engine.MailRecipient().isEmpty() || !Engine.MailRecipient().contains(u'@')) {
        ShowError(QStringLiteral("Keine gültige Email-Adresse (") + Engine.MailRecipient() + u')');
        return;
    }
    if (!FMailAssistant) {
        ShowError(NoMailLayerText);
        return;
    }
    beginLoop();
    OnExit cleanUp{[this] {
        endLoop();
        QApplication::restoreOverrideCursor();
        BtAbbruch->hide();
    }};
    Printer().setPageOrientation(Engine.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    TWindowLoop loop(FAbortRequested);
    // Renders the report into the engine's text lines, page by page, with the abort button active.
    Engine.RenderMailText(loop);
    endLoop();
    RenderCurrentPage();
    // The assistant gets the mail mode, sender, recipient, subject and the rendered lines.
    FMailAssistant(Engine.MailMode(), Engine.MailSender(), Engine.MailRecipient(), Engine.MailSubject(),
                   Engine.TextLines());
}

QString TFormPrint::askReportFile(bool Save) {
    QFileDialog dlg(this);
    dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An existing file is overwritten without asking.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setNameFilters({QStringLiteral("Druckdateien (*.pmt)"), QStringLiteral("Alle Dateien (*)")});
    dlg.setDefaultSuffix(QStringLiteral("pmt"));
    // A cancelled dialog returns an empty name, and the callers then do nothing.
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
        // The cursor comes back when the block ends, before any error box.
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
    QString error;
    // Starts as Failed, so a read that never ran counts as a failure.
    TReportRead read = TReportRead::Failed;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        OnExit restoreCursor{[] { QApplication::restoreOverrideCursor(); }};
        QByteArray bytes;
        read = ReadReportFile(FileName, bytes, error);
        // A file beyond the bounds is no report: the one shown stays as it was.
        if (read != TReportRead::TooLarge) {
            ResetReport();
            // Any result other than TooLarge replaces the report with what was read, even when the
            // read only partly succeeded.
            AddReportLines(Engine, bytes);
        }
    }
    const QString failure =
        QStringLiteral("Fehler beim Laden von \"") + FileName + QStringLiteral("\": ") + error;
    if (read == TReportRead::TooLarge) {
        ShowError(failure);
        return;
    }
    // Loading does not end the report the way a producer does, so the mail button
    // follows the loaded report here; a report that asks for mail is never sent at once.
    BtEmail->setVisible(Engine.MailMode() > 0);
    if (!isVisible()) show();
    SetupPreviewSize();
    Engine.SetCurrentPage(0);
    UpdatePageDisplay();
    RenderCurrentPage();
    // A partial or failed read shows what was loaded first, then the error.
    if (read != TReportRead::Read) ShowError(failure);
}
