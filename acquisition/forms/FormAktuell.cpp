/*
 * Builds the live-values window: nine caption and value label pairs in a grid, five rows on the
 * left and four on the right, over a bottom bar with a close button and a progress bar. A
 * one-second timer refreshes the value texts and sets the bar from the ticks since the last data.
 * Fonts, box widths and spacings shrink together so the full-scale layout fits the window,
 * recomputed on resize and forced after translation or a caption change by zeroing FScale.
 * ShowLiveValues keeps a single instance, tracked by FormAktuell and LiveFormOpen, and shows it
 * maximised, inside the main window's MDI area when there is one.
 */
#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/forms/MdiChild.h"

#include "acquisition/core/LiveValues.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormMain.h"
#include "acquisition/link/InputState.h"
#include "platform/gui/PlacementStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The bar's maximum; larger tick counts are clamped to it, so the bar stays full beyond 1200
// ticks.
constexpr int BarLimit = 1200;
// The sizes at full scale; the window shrinks them all alike where it has less room.
constexpr int CaptionPixels = 32;
constexpr int ValuePixels = 64;
constexpr int BoxWidth = 400;
constexpr int ColumnSpacing = 24;
constexpr int RowSpacing = 16;
constexpr int ColumnGap = 40;
// The row count of the taller, left column, used for the full-scale height.
constexpr int Rows = 5;

QFont arialPixels(int pixels) {
    QFont f(QStringLiteral("Arial"));
    // Fonts never go below 6 pixels, however small the scale.
    f.setPixelSize(std::max(6, pixels));
    return f;
}

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(arialPixels(CaptionPixels));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy
    l->setPalette(pal);
    return l;
}

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(arialPixels(ValuePixels));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Box);
    l->setFixedWidth(BoxWidth);
    return l;
}

} // namespace

TFormAktuell::TFormAktuell(QWidget* parent) : QWidget(parent) {
    // The MDI helper gets a callback so each activation of the sub-window runs FormActivate.
    FMdi = new TMdiChild(this, [this] { FormActivate(); });
    setObjectName(QStringLiteral("FormAktuell"));
    setWindowTitle(QStringLiteral("aktuelle Meßdaten"));
    // Closing deletes the form; its destructor then clears the globals so ShowLiveValues builds a
    // new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    LabelTLText = captionLabel(this, "LabelTLText", QStringLiteral("Lufttemperatur"));
    LabelTgText = captionLabel(this, "LabelTgText", QStringLiteral("Abgastemperatur"));
    LabelPText = captionLabel(this, "LabelPText", QStringLiteral("Zug/Druck"));
    LabelEtaText = captionLabel(this, "LabelEtaText", QStringLiteral("Wirkungsgrad"));
    LabelLambdaText = captionLabel(this, "LabelLambdaText", QStringLiteral("Lambda"));
    LabelO2Text = captionLabel(this, "LabelO2Text", QStringLiteral("O2"));
    LabelCo2Text = captionLabel(this, "LabelCo2Text", QStringLiteral("CO2"));
    LabelCoText = captionLabel(this, "LabelCoText", QStringLiteral("CO"));
    LabelNoxText = captionLabel(this, "LabelNoxText", QStringLiteral("NOx"));
    labelTL = valueLabel(this, "labelTL");
    LabelTg = valueLabel(this, "LabelTg");
    LabelP = valueLabel(this, "LabelP");
    Labeleta = valueLabel(this, "Labeleta");
    Labellambda = valueLabel(this, "Labellambda");
    LabelO2 = valueLabel(this, "LabelO2");
    LabelCo2 = valueLabel(this, "LabelCo2");
    LabelCo = valueLabel(this, "LabelCo");
    LabelNox = valueLabel(this, "LabelNox");

    auto* grid = new QGridLayout;
    FGrid = grid;
    grid->setHorizontalSpacing(ColumnSpacing);
    grid->setVerticalSpacing(RowSpacing);
    // Grid columns: 0 and 1 hold the left pairs, 2 is an empty gap column, 3 and 4 hold the right
    // pairs, and 5 stretches to take spare width so the figures stay at the left.
    const QList<QPair<QLabel*, QLabel*>> left = {{LabelTLText, labelTL},
                                                 {LabelTgText, LabelTg},
                                                 {LabelPText, LabelP},
                                                 {LabelEtaText, Labeleta},
                                                 {LabelLambdaText, Labellambda}};
    const QList<QPair<QLabel*, QLabel*>> right = {
        {LabelO2Text, LabelO2}, {LabelCo2Text, LabelCo2}, {LabelCoText, LabelCo}, {LabelNoxText, LabelNox}};
    for (int row = 0; row < left.size(); ++row) {
        grid->addWidget(left[row].first, row, 0);
        grid->addWidget(left[row].second, row, 1);
    }
    grid->setColumnMinimumWidth(2, ColumnGap);
    for (int row = 0; row < right.size(); ++row) {
        grid->addWidget(right[row].first, row, 3);
        grid->addWidget(right[row].second, row, 4);
    }
    grid->setColumnStretch(5, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 4, 4, 4);
    BtClose = new QToolButton(Panel1);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    BtClose->setAutoRaise(true);
    BtClose->setToolTip(QStringLiteral("Schließen"));
    BtClose->setIcon(ToolIcon(ToolImage::Exit));
    BtClose->setIconSize(QSize(24, 24));
    bottom->addWidget(BtClose);
    Progressbar = new QProgressBar(Panel1);
    Progressbar->setObjectName(QStringLiteral("Progressbar"));
    Progressbar->setRange(0, BarLimit);
    Progressbar->setValue(0);
    Progressbar->setTextVisible(false);
    {
        QPalette pal = Progressbar->palette();
        pal.setColor(QPalette::Highlight, pal.color(QPalette::Dark)); // the button shadow
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        pal.setColor(QPalette::Window, pal.color(QPalette::Button));
        Progressbar->setPalette(pal);
    }
    bottom->addWidget(Progressbar, 1);

    auto* column = new QVBoxLayout(this);
    // The figures follow the room there is (fitToSpace), so the layout must not hold
    // the window at the size of the full-scale figures.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addLayout(grid);
    column->addStretch(1);
    column->addWidget(Panel1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormAktuell::Timer1Timer);
    // Starts at once, so values refresh every second from construction on.
    Timer1->start();

    // Only the window state is kept.
    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetRegistry(QStringLiteral("Software\\HVL\\Kovin"), QStringLiteral("Aktuell"));
    FormStorage1->SetWhat(TFormStorage::What::StateOnly);

    connect(BtClose, &QToolButton::clicked, this, &TFormAktuell::BtCloseClick);
}

TFormAktuell::~TFormAktuell() {
    // FormClose: the window is released after its close.
    if (FormAktuell == this) {
        FormAktuell = nullptr;
        LiveFormOpen = false;
    }
}

QSize TFormAktuell::minimumSizeHint() const {
    // Far below the full size: a window this small is served by fitToSpace shrinking the contents,
    // down to a scale of 0.2.
    return QSize(240, 160);
}

QSize TFormAktuell::sizeHint() const {
    return fullSize();
}

// The room the figures, captions and bar take at full scale.
QSize TFormAktuell::fullSize() const {
    const QFontMetrics caption(arialPixels(CaptionPixels));
    const QFontMetrics value(arialPixels(ValuePixels));
    int left = 0, right = 0;
    for (QLabel* l : {LabelTLText, LabelTgText, LabelPText, LabelEtaText, LabelLambdaText})
        left = std::max(left, caption.horizontalAdvance(l->text()));
    for (QLabel* l : {LabelO2Text, LabelCo2Text, LabelCoText, LabelNoxText})
        right = std::max(right, caption.horizontalAdvance(l->text()));
    // A row is as high as the taller of a caption line and a framed value box.
    const int row = std::max(caption.height(), value.height() + 2 * labelTL->frameWidth());
    const QMargins m = layout()->contentsMargins();
    // Both caption columns at their widest text, two value boxes, the gap column and four column
    // spacings, plus the margins: captions of 250 and 80 pixels give 250 + 400 + 40 + 80 + 400 +
    // 96 = 1266 before margins.
    const int width =
        left + BoxWidth + ColumnGap + right + BoxWidth + 4 * ColumnSpacing + m.left() + m.right();
    // Five rows with four spacings between them, one layout spacing, the bottom bar's hint and the
    // margins.
    const int height = Rows * row + (Rows - 1) * RowSpacing + layout()->spacing() +
                       Panel1->sizeHint().height() + m.top() + m.bottom();
    return QSize(width, height);
}

// Everything shrinks alike when the window has less room than the full-scale figures
// need (a small screen, scale factor 2, longer captions of a language, a tiled window).
void TFormAktuell::fitToSpace() {
    const QSize full = fullSize();
    // The smaller of the width and height ratios, never above 1: 800 pixels against a full width
    // of 1300 give 0.615.
    double scale = std::min({1.0, double(width()) / full.width(), double(height()) / full.height()});
    // Rounded down a little: small fonts are not exactly proportional.
    if (scale < 1.0) scale = std::max(0.2, std::floor(scale * 0.97 * 100) / 100);
    // An unchanged scale leaves the fonts alone; since a computed scale is never 0, setting FScale
    // to 0 forces the next call to apply it.
    if (scale == FScale) return;
    FScale = scale;
    // Pixel sizes are floored: at 0.59 captions get 18 pixels, values 37 and boxes 236.
    auto px = [scale](int pixels) { return int(std::floor(pixels * scale)); };
    for (QLabel* l : {LabelTLText, LabelTgText, LabelPText, LabelEtaText, LabelLambdaText, LabelO2Text,
                      LabelCo2Text, LabelCoText, LabelNoxText})
        l->setFont(arialPixels(px(CaptionPixels)));
    for (QLabel* l :
         {labelTL, LabelTg, LabelP, Labeleta, Labellambda, LabelO2, LabelCo2, LabelCo, LabelNox}) {
        l->setFont(arialPixels(px(ValuePixels)));
        l->setFixedWidth(px(BoxWidth));
    }
    FGrid->setHorizontalSpacing(px(ColumnSpacing));
    FGrid->setVerticalSpacing(px(RowSpacing));
    FGrid->setColumnMinimumWidth(2, px(ColumnGap));
}

void TFormAktuell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToSpace();
}

void TFormAktuell::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A translated caption may need more room.
    if (event->type() == QEvent::LanguageChange) FScale = 0;
}

void TFormAktuell::Dispdata() {
    const TLiveValueTexts t = LiveValueTexts(MeasuredValues, ShowMg);
    LabelTg->setText(t.Tg);
    labelTL->setText(t.TL);
    Labeleta->setText(t.Eta);
    // The Eta caption is replaced only by a non-empty, different text; as caption widths enter
    // fullSize, the scale is recomputed at once.
    if (!t.EtaCaption.isEmpty() && t.EtaCaption != LabelEtaText->text()) {
        LabelEtaText->setText(t.EtaCaption);
        FScale = 0;
        fitToSpace();
    }
    Labellambda->setText(t.Lambda);
    LabelO2->setText(t.O2);
    LabelCo2->setText(t.CO2);
    LabelCo->setText(t.CO);
    LabelNox->setText(t.NOx);
    LabelP->setText(t.P);
}

void TFormAktuell::Timer1Timer() {
    Dispdata();
    // Negative counts show as an empty bar, counts above BarLimit as a full one.
    Progressbar->setValue(std::clamp(TicksSinceData, 0, BarLimit));
}

void TFormAktuell::FormShow() {
    TranslateForm(this);
    FScale = 0; // the translated captions may need another scale
    fitToSpace();
}

// Maximised on every activation as an MDI child. Queued: the first activation comes
// while the sub-window is being shown, before the placement store put back its state.
void TFormAktuell::FormActivate() {
    FMdi->MaximizeSoon();
}

void TFormAktuell::BtCloseClick() {
    // Inside the MDI area the sub-window is closed, which takes the form with it; a top-level form
    // closes itself.
    if (FMdi->SubWindow())
        FMdi->SubWindow()->close();
    else
        close();
}

void TFormAktuell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Translation and the first fit run on the first show only; later shows keep the current texts
    // and scale.
    if (FShown) return;
    FShown = true;
    FormShow();
    // A sub-window that is already active when first shown is maximised here too.
    if (FMdi->IsActive()) FormActivate();
}

void ShowLiveValues() {
    // Only one window exists at a time; a later call reuses it and just brings it forward
    // maximised.
    if (!LiveFormOpen) {
        FormAktuell = new TFormAktuell(nullptr);
        LiveFormOpen = true;
        // Without a main window the form stays a top-level window of its own.
        if (FormMain) {
            // A system menu and a maximise button, no minimise button.
            QMdiSubWindow* sub = FormMain->MdiArea->addSubWindow(
                FormAktuell, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                 Qt::WindowCloseButtonHint);
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    TFormAktuell* w = FormAktuell;
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    // What is maximised and raised: the sub-window when the form sits in one, else the form
    // itself.
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : w;
    w->show();
    frame->showMaximized();
    frame->raise();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        w->activateWindow();
}
