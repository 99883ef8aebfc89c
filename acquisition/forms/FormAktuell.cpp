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

namespace {

constexpr int BarLimit = 1200;

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(32);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy
    l->setPalette(pal);
    return l;
}

QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(64);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Box);
    l->setFixedWidth(400);
    return l;
}

} // namespace

TFormAktuell::TFormAktuell(QWidget* parent) : QWidget(parent) {
    FMdi = new TMdiChild(this, [this] { FormActivate(); });
    setObjectName(QStringLiteral("FormAktuell"));
    setWindowTitle(QStringLiteral("aktuelle Meßdaten"));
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
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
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
    grid->setColumnMinimumWidth(2, 40);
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
    column->addLayout(grid);
    column->addStretch(1);
    column->addWidget(Panel1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormAktuell::Timer1Timer);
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

void TFormAktuell::Dispdata() {
    const TLiveValueTexts t = LiveValueTexts(MeasuredValues, ShowMg);
    LabelTg->setText(t.Tg);
    labelTL->setText(t.TL);
    Labeleta->setText(t.Eta);
    if (!t.EtaCaption.isEmpty()) LabelEtaText->setText(t.EtaCaption);
    Labellambda->setText(t.Lambda);
    LabelO2->setText(t.O2);
    LabelCo2->setText(t.CO2);
    LabelCo->setText(t.CO);
    LabelNox->setText(t.NOx);
    LabelP->setText(t.P);
}

void TFormAktuell::Timer1Timer() {
    Dispdata();
    Progressbar->setValue(std::clamp(TicksSinceData, 0, BarLimit));
}

void TFormAktuell::FormShow() {
    TranslateForm(this);
}

// Maximised on every activation as an MDI child. Queued: the first activation comes
// while the sub-window is being shown, before the placement store put back its state.
void TFormAktuell::FormActivate() {
    FMdi->MaximizeSoon();
}

void TFormAktuell::BtCloseClick() {
    if (FMdi->SubWindow())
        FMdi->SubWindow()->close();
    else
        close();
}

void TFormAktuell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FShown) return;
    FShown = true;
    FormShow();
    if (FMdi->IsActive()) FormActivate();
}

void ShowLiveValues() {
    if (!LiveFormOpen) {
        FormAktuell = new TFormAktuell(nullptr);
        LiveFormOpen = true;
        if (FormMain) {
            QMdiSubWindow* sub = FormMain->MdiArea->addSubWindow(FormAktuell);
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    TFormAktuell* w = FormAktuell;
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : w;
    w->show();
    frame->showMaximized();
    frame->raise();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        w->activateWindow();
}
