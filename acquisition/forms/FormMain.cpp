#include "acquisition/forms/FormMain.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/FileCopy.h"
#include "acquisition/core/ProcessControl.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/AboutBox.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormAktuell.h"
#include "acquisition/forms/FormDiagramm.h"
#include "acquisition/forms/FormDisclaim.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/forms/FormKonfig.h"
#include "acquisition/forms/FormProfile.h"
#include "acquisition/forms/FormTCP.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/link/InputLink.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "common/Helpers.h"
#include "platform/gui/PlacementStore.h"
#include "platform/IniFile.h"
#include "platform/StrHolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The picture at the right end of the tool bar.
QPixmap logoPicture() {
    QPixmap pm(188, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(30);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(f);
    p.setPen(QColor(0x20, 0x40, 0x80));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("KOVIN"));
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
    p.drawLine(20, 42, 168, 42);
    return pm;
}

// Draws the logo when it is first painted: its large bold font is the dearest thing
// the main window would otherwise make before it is on the screen.
class LogoLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (pixmap().isNull()) setPixmap(logoPicture());
        QLabel::paintEvent(e);
    }
};

} // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("K O V I N"));
    setAttribute(Qt::WA_AlwaysShowToolTips);

    T = new TStrHolder(this, QStringLiteral("T"),
                       {QStringLiteral("Vorlagedatei nicht gefunden"), QStringLiteral("Datei "),
                        QStringLiteral("nicht gefunden"), QStringLiteral("Programm beenden?"),
                        QStringLiteral("Bitte Stellen Sie zuerst im Menu unter Sonderfunktionen die Serielle "
                                       "Schnittstellen ein!"),
                        QStringLiteral("Tabelle ist auf ppm Toxwerte eingestellt."),
                        QStringLiteral("Bitte schliessen Sie zuerst alle geöffneten Unterfenster!"),
                        QStringLiteral("Tabelle ist auf mg/m³ Toxwerte eingestellt")});

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ElPanelMainTop = new QFrame(central);
    ElPanelMainTop->setObjectName(QStringLiteral("ElPanelMainTop"));
    ElPanelMainTop->setFixedHeight(58);
    ElPanelMainTop->setFrameShape(QFrame::NoFrame);
    auto* bar = new QHBoxLayout(ElPanelMainTop);
    bar->setContentsMargins(4, 5, 21, 5);
    bar->setSpacing(0);
    BtExit =
        toolButton("BtExit", QStringLiteral("Ende"), QStringLiteral("Programm beenden"), ToolImage::Exit);
    BtAnzeige = toolButton("BtAnzeige", QStringLiteral("Anzeige"), QStringLiteral("Datenanzeige"),
                           ToolImage::Display);
    BtOpen = toolButton("BtOpen", QStringLiteral("Datentabelle"), QStringLiteral("Meßdaten Öffnen"),
                        ToolImage::Table);
    BtDiagramm =
        toolButton("BtDiagramm", QStringLiteral("Diagramm"), QStringLiteral("Diagramm"), ToolImage::Chart);
    for (QToolButton* b : {BtExit, BtAnzeige, BtOpen, BtDiagramm})
        bar->addWidget(b);
    bar->addSpacing(50);
    PanelAktiv = new QLabel(QStringLiteral("Daten aktiv"), ElPanelMainTop);
    PanelAktiv->setObjectName(QStringLiteral("PanelAktiv"));
    PanelAktiv->setProperty("vclClass", QStringLiteral("TPanel")); // a panel: language files leave it alone
    PanelAktiv->setFixedSize(98, 48);
    PanelAktiv->setAlignment(Qt::AlignCenter);
    PanelAktiv->setAutoFillBackground(true);
    {
        QPalette pal = PanelAktiv->palette();
        pal.setColor(QPalette::Window, QColor(0x00, 0xFF, 0x00)); // lime
        pal.setColor(QPalette::WindowText, Qt::black);
        PanelAktiv->setPalette(pal);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(15);
        PanelAktiv->setFont(f);
        PanelAktiv->setFrameShape(QFrame::Panel);
        PanelAktiv->setFrameShadow(QFrame::Raised);
    }
    bar->addWidget(PanelAktiv);
    btnTCP = toolButton("btnTCP", QStringLiteral("TCP"), QStringLiteral("Datenanzeige"), -1);
    btnTCP->hide(); // shown when the settings ask for it
    bar->addWidget(btnTCP);
    bar->addStretch(1);
    ImageLogo = new LogoLabel(ElPanelMainTop);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setProperty("vclClass", QStringLiteral("TImage"));
    ImageLogo->setFixedSize(188, 48);
    ImageLogo->setAlignment(Qt::AlignCenter);
    bar->addWidget(ImageLogo);
    column->addWidget(ElPanelMainTop);
    auto* line = new QFrame(central);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    // A child that does not fit scrolls in the client area. Without scroll bars the area
    // asks for the size of its largest child, and tiling then pushed the main window
    // itself past the screen and out of its maximised state.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(MdiArea, 1);
    setCentralWidget(central);

    buildMenu();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    Timer1->start();

    // FormCreate: the placement store's file, and the active-form hook.
    FormStorage1 = new TFormStorage(this);
    FormStorage1->SetIniFile(PlacementIniName, QStringLiteral("Main"));
    connect(qApp, &QApplication::focusChanged, this, &TFormMain::UpdateMenuItems);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TFormMain::UpdateMenuItems);

    connect(BtExit, &QToolButton::clicked, this, &QWidget::close);
    connect(BtOpen, &QToolButton::clicked, this, &TFormMain::BtOpenClick);
    connect(btnTCP, &QToolButton::clicked, this, &TFormMain::btnTCPClick);
    connect(BtAnzeige, &QToolButton::clicked, this, [] { ShowLiveValues(); });
    connect(BtDiagramm, &QToolButton::clicked, this, &TFormMain::BtDiagrammClick);

    // Restored, the window sits centred on the screen.
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        resize(avail.width() * 3 / 4, avail.height() * 3 / 4);
        move(avail.center() - rect().center());
    }
    UpdateMenuItems();
}

TFormMain::~TFormMain() {
    // FormDestroy: the hook goes first, so no update runs on a half-destroyed window.
    disconnect(qApp, &QApplication::focusChanged, this, &TFormMain::UpdateMenuItems);
    disconnect(MdiArea, nullptr, this, nullptr);
}

QToolButton* TFormMain::toolButton(const char* name, const QString& caption, const QString& hint,
                                   int picture) {
    auto* b = new QToolButton(ElPanelMainTop);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setFixedSize(80, 48);
    b->setAutoRaise(true); // flat
    b->setProperty("picture", picture);
    if (picture >= 0) {
        b->setIcon(ToolIcon(picture));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

void TFormMain::LinkToolImages() {
    for (QToolButton* b : ElPanelMainTop->findChildren<QToolButton*>()) {
        const int picture = b->property("picture").toInt();
        if (picture >= 0) b->setIcon(ToolIcon(picture));
    }
}

void TFormMain::buildMenu() {
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QString& hint = QString()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) a->setStatusTip(hint);
        return a;
    };
    MnDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    MnDatei->setObjectName(QStringLiteral("File1"));
    MnDatei->menuAction()->setStatusTip(QStringLiteral("Dateibefehle"));
    FileNewItem = item(MnDatei, "FileNewItem", QStringLiteral("&Neu"), QStringLiteral("Neue Datei erzeugen"));
    FileOpenItem =
        item(MnDatei, "FileOpenItem", QStringLiteral("Ö&ffnen"), QStringLiteral("Existierende Datei öffnen"));
    FileOpenItem->setEnabled(false);
    FileCloseItem = item(MnDatei, "FileCloseItem", QStringLiteral("S&chließen"),
                         QStringLiteral("Aktuelle Datei schließen"));
    MnDiagramm = item(MnDatei, "MnDiagramm", QStringLiteral("Diagramm"));
    MnDatei->addSeparator();
    MnDruck = item(MnDatei, "MnDruck", QStringLiteral("Drucken"));
    DruckerSetup1 = item(MnDatei, "DruckerSetup1", QStringLiteral("Drucker Setup"));
    MnDatei->addSeparator();
    FileExitItem =
        item(MnDatei, "FileExitItem", QStringLiteral("&Beenden"), QStringLiteral("Anwendung beenden"));

    MnFenster = menuBar()->addMenu(QStringLiteral("&Fenster"));
    MnFenster->setObjectName(QStringLiteral("Window1"));
    MnFenster->menuAction()->setStatusTip(QStringLiteral("Befehle zum Anordnen von Fenstern"));
    WindowCascadeItem = item(MnFenster, "WindowCascadeItem", QStringLiteral("Ü&berlappend"),
                             QStringLiteral("Fenster überlappend anordnen"));
    WindowTileItem = item(MnFenster, "WindowTileItem", QStringLiteral("&Nebeneinander"),
                          QStringLiteral("Fenster nicht überlappend anordnen"));
    WindowArrangeItem = item(MnFenster, "WindowArrangeItem", QStringLiteral("&Symbole anordnen"),
                             QStringLiteral("Fenstersymbole am unteren Rand des Hauptfensters anordnen"));
    WindowMinimizeItem = item(MnFenster, "WindowMinimizeItem", QStringLiteral("&Alle verkleinern"),
                              QStringLiteral("Alle Fenster verkleinern"));
    // The menu lists the open windows after the commands.
    connect(MnFenster, &QMenu::aboutToShow, this, &TFormMain::fillWindowList);

    MnSonder = menuBar()->addMenu(QStringLiteral("Sonderfunktionen"));
    MnSonder->setObjectName(QStringLiteral("Sonderfunktionen1"));
    MnProfile = item(MnSonder, "MnProfile", QStringLiteral("Diagrammprofile"));
    SerielleSchnittstelle1 =
        item(MnSonder, "SerielleSchnittstelle1", QStringLiteral("Serielle Schnittstelle"));
    MnKonfig = item(MnSonder, "MnKonfig", QStringLiteral("Programmkonfiguration"));

    Sprache1 = menuBar()->addMenu(QStringLiteral("Sprache"));
    Sprache1->setObjectName(QStringLiteral("Sprache1"));

    MnHilfeMenu = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    MnHilfeMenu->setObjectName(QStringLiteral("Help1"));
    MnHilfeMenu->menuAction()->setStatusTip(QStringLiteral("Hilfethemen"));
    HelpAboutItem = item(MnHilfeMenu, "HelpAboutItem", QStringLiteral("Inf&o"));
    MnHilfe = item(MnHilfeMenu, "MnHilfe", QStringLiteral("Hilfe"));
    Nutzungsbedingungen1 = item(MnHilfeMenu, "Nutzungsbedingungen1", QStringLiteral("Nutzungsbedingungen"));

    connect(DruckerSetup1, &QAction::triggered, this, &TFormMain::DruckerSetup1Click);
    connect(FileExitItem, &QAction::triggered, this, &QWidget::close);
    connect(WindowCascadeItem, &QAction::triggered, this, &TFormMain::WindowCascadeItemClick);
    connect(WindowTileItem, &QAction::triggered, MdiArea, &QMdiArea::tileSubWindows);
    connect(WindowArrangeItem, &QAction::triggered, this, [this] {
        // Minimised children line up along the bottom edge.
        int x = 0;
        for (QMdiSubWindow* w : MdiArea->subWindowList()) {
            if (!w->isMinimized()) continue;
            w->move(x, MdiArea->viewport()->height() - w->height());
            x += w->width();
        }
    });
    connect(WindowMinimizeItem, &QAction::triggered, this, &TFormMain::WindowMinimizeItemClick);
    connect(MnProfile, &QAction::triggered, this, [] {
        if (FormProfile) FormProfile->exec();
    });
    connect(SerielleSchnittstelle1, &QAction::triggered, this, [] {
        if (FormEingang) FormEingang->exec();
    });
    connect(MnHilfe, &QAction::triggered, this, [] { OpenHelpTopic(QStringLiteral("kovin")); });
    connect(MnKonfig, &QAction::triggered, this, [] { ShowConfiguration(); });
    connect(HelpAboutItem, &QAction::triggered, this, [] { ShowAboutBox(); });
    connect(Nutzungsbedingungen1, &QAction::triggered, this, [] { ShowDisclaimer(); });
}

void TFormMain::fillWindowList() {
    for (QAction* a : MnFenster->actions())
        if (a->property("kovinWindowEntry").toBool()) {
            MnFenster->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    if (windows.isEmpty()) return;
    QAction* sep = MnFenster->addSeparator();
    sep->setProperty("kovinWindowEntry", true);
    int n = 1;
    for (QMdiSubWindow* w : windows) {
        QAction* a = MnFenster->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setProperty("kovinWindowEntry", true);
        a->setCheckable(true);
        a->setChecked(w == MdiArea->activeSubWindow());
        connect(a, &QAction::triggered, MdiArea, [this, w] { MdiArea->setActiveSubWindow(w); });
    }
}

// Each child a title bar's height below and right of the one behind it, the active one
// in front, each at its restored size or the size it asks for, whichever is larger, but
// never beyond the client area. Qt's own cascade gave every child its size hint: the
// live value window asks for its figures at full size, far more than the area at scale
// factor 2, and shrinks them only to the room it is given.
void TFormMain::WindowCascadeItemClick() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder))
        if (w->isVisible() && !w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized() || w->isShaded()) w->showNormal();
    // The room without scroll bars: once every child fits, the area needs none.
    const QSize room = MdiArea->maximumViewportSize();
    const int step = std::max(
        1, windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()));
    int offset = 0;
    for (QMdiSubWindow* w : windows) {
        // Far down the diagonal, start again at the top left corner.
        if (offset > room.width() / 2 || offset > room.height() / 2) offset = 0;
        const QSize size = w->size().expandedTo(w->sizeHint()).boundedTo(room - QSize(offset, offset));
        w->setGeometry(QRect(QPoint(offset, offset), size));
        w->raise();
        offset += step;
    }
}

void TFormMain::WindowMinimizeItemClick() {
    const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        windows[i]->showMinimized();
}

void TFormMain::DruckerSetup1Click() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.exec();
}

void TFormMain::FormShow() {
    TranslateForm(this);
}

void TFormMain::FormActivate() {
    btnTCP->setVisible(TcpButtonVisible);
    if (InputLink && InputLink->PortEntry().isEmpty()) InfoDialog(T->Strings[4]);
}

bool TFormMain::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
        FormShow();
        break;
    case QEvent::WindowDeactivate:
        // Deactivated for a modal box: closing the box is no new activation. Nor is
        // coming back from another program: only a window of this program taking over
        // counts, and then the main window becoming active again is the form's activation.
        {
            const QWidget* now = QApplication::activeWindow(); // already the window taking over
            FModalSeen = !now || now->isModal() || QApplication::activeModalWidget() != nullptr;
        }
        break;
    case QEvent::WindowActivate: {
        const bool back = FModalSeen;
        FModalSeen = false;
        const bool r = QMainWindow::event(e);
        if (!back && !FClosing)
            QTimer::singleShot(0, this, [this] {
                if (isActiveWindow() && !QApplication::activeModalWidget()) FormActivate();
            });
        return r;
    }
    default:
        break;
    }
    return QMainWindow::event(e);
}

void TFormMain::mousePressEvent(QMouseEvent* e) {
    // A click on the free area of the tool bar repaints the window.
    if (ElPanelMainTop->geometry().contains(
            ElPanelMainTop->parentWidget()->mapFrom(this, e->position().toPoint())))
        update();
    QMainWindow::mousePressEvent(e);
}

void TFormMain::UpdateMenuItems() {
    const bool children = !MdiArea->subWindowList().isEmpty();
    for (QAction* a :
         {FileCloseItem, WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem})
        a->setEnabled(children);
    QMdiSubWindow* active = MdiArea->activeSubWindow();
    const bool table = active && qobject_cast<TFormdaten*>(active->widget());
    BtDiagramm->setEnabled(table);
    MnDiagramm->setEnabled(table);
}

void TFormMain::Timer1Timer() {
    const bool lit = InputLink && InputLink->DataActive();
    if (PanelAktiv->isHidden() == lit) PanelAktiv->setVisible(lit);
}

void TFormMain::BtOpenClick() {
    if (TableWindowOpen) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(TableWindow->parentWidget()))
            MdiArea->setActiveSubWindow(sub);
        TableWindow->raise();
        return;
    }
    if (!Opendialog) { // the first use after start
        Opendialog = new QFileDialog(this);
        Opendialog->setObjectName(QStringLiteral("Opendialog"));
        Opendialog->setOption(QFileDialog::DontUseNativeDialog);
        Opendialog->setOption(QFileDialog::HideNameFilterDetails);
        Opendialog->setNameFilters(
            {QStringLiteral("Messdaten *.dbf (*.dbf *.DBF)"), QStringLiteral("Alle Dateien (*)")});
        Opendialog->setDefaultSuffix(QStringLiteral("DBF"));
        Opendialog->setAcceptMode(QFileDialog::AcceptOpen);
        Opendialog->setFileMode(QFileDialog::AnyFile); // a new name may be typed
        Opendialog->setLabelText(QFileDialog::Accept, QStringLiteral("Öffnen"));
        Opendialog->setDirectory(DataPath);
    }
    if (Opendialog->exec() != QDialog::Accepted || Opendialog->selectedFiles().isEmpty()) return;
    const QString chosen = Opendialog->selectedFiles().first();
    if (!QFileInfo::exists(chosen)) {
        const QString templ = ProgramDir + QStringLiteral("file.new");
        if (!QFileInfo::exists(templ)) {
            ErrorDialog(T->Strings[0]);
            return;
        }
        // A table that could not be made is said so, instead of opening nothing.
        switch (CopyFileKeepDate(templ, chosen)) {
        case 0:
            break;
        case 1:
            ErrorDialog(QStringLiteral("Die Vorlagedatei %1 kann nicht gelesen werden.").arg(templ));
            return;
        case 2:
            ErrorDialog(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(chosen));
            return;
        default:
            ErrorDialog(
                QStringLiteral("Die Vorlage konnte nicht vollständig nach %1 kopiert werden.").arg(chosen));
            return;
        }
    }
    auto* w = new TFormdaten(nullptr);
    TableWindow = w;
    QMdiSubWindow* sub = MdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // On this file system the path keeps its spelling; an upper-cased one would name another file.
    w->OpenTable(chosen);
    // Active and maximised now, not at the first click: maximising under the mouse
    // would move the button the user is pressing, and the click would be lost.
    MdiArea->setActiveSubWindow(sub);
    if (!sub->isMaximized()) sub->showMaximized();
    UpdateMenuItems();
}

void TFormMain::BtDiagrammClick() {
    ShowDiagramWindow();
}

bool TFormMain::FormCloseQuery() {
    return QuestionDialog(T->Strings[3]);
}

void TFormMain::FormClose() {
    // The adapter back in command mode, the bridge ended, the analyser's port closed.
    if (InputLink) InputLink->Shutdown();
    try {
        WriteSettings();
    } catch (const IniFileError&) {
        ShowCaughtError();
    }
}

void TFormMain::closeEvent(QCloseEvent* e) {
    if (FClosing) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FClosing = true;
    FormClose();
    MdiArea->closeAllSubWindows();
    e->accept();
    // Closing the main window ends the program, whatever other window is still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TFormMain::btnTCPClick() {
    if (FormTCP) FormTCP->exec();
}
