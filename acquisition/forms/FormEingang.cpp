/*
 * Configures the data input: a modal dialog over a TInputLink that it holds by reference. The
 * constructor builds the manual serial port group, the USB set-up buttons, the Bluetooth and TCP
 * group, a log and a Stop box. It then hooks the link's LineSeen, Inform and Changed callbacks and
 * starts the link; the destructor unhooks them. Each user action calls one link method, then
 * showLink to copy the link's state back into the controls, then reports the result in message
 * boxes. A 100 ms timer pumps the link through Tick. BTSave is enabled by user changes, and
 * closing asks to save them.
 */
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/link/InputState.h"
#include "platform/IniFile.h"
#include "platform/StrHolder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Assigning a text selects the entry with that text, or none.
void setComboText(QComboBox* c, const QString& text) {
    // findText gives -1 for a text not in the list, which leaves the combo without a selection.
    c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
}

QLabel* statusLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00)); // maroon
    l->setPalette(p);
    return l;
}

// Sets a combo's entries only where they changed: an open list stays as it is.
void setEntries(QComboBox* c, const QStringList& entries) {
    // Example: a port list that is the same as the entries shown returns at once, so the current
    // index and an open drop-down survive each showLink.
    QStringList now;
    for (int i = 0; i < c->count(); ++i)
        now << c->itemText(i);
    if (now == entries) return;
    c->clear();
    c->addItems(entries);
}

} // namespace

TFormEingang::TFormEingang(TInputLink& link, QWidget* parent) : QDialog(parent), FLink(link) {
    setObjectName(QStringLiteral("FormEingang"));
    setWindowTitle(QStringLiteral("Dateneingang"));
    resize(DesignWidth, DesignHeight);

    // The strings are used by their index below: 0 save question, 1 to 5 port errors, 6 and 7
    // selection status, 8 to 10 the USB success text, 11 "not found", 12 "not installed", 13 to 15
    // the Bluetooth texts. Their order must not change.
    T = new TStrHolder(this, QStringLiteral("T"),
                       {QStringLiteral("Neue Einstellungen speichern ?"),
                        QStringLiteral("Fehler beim Öffnen der Schnittstelle  COM"),
                        QStringLiteral("Ändern Sie bitte die Schnittstelle im Menu"),
                        QStringLiteral("Sonderfunktionen Serielle Schnittstelle"),
                        QStringLiteral("Fehler beim Initialisieren der Schnittstelle COM"),
                        QStringLiteral("Fehler beim Öffnen der Schnittstelle 2 COM"),
                        QStringLiteral("Auswahl gespeichert"), QStringLiteral("Keine Auswahl"),
                        QStringLiteral("gefunden"), QStringLiteral("mit"), QStringLiteral("gespeichert"),
                        QStringLiteral("nicht gefunden"), QStringLiteral("nicht installiert"),
                        QStringLiteral("VX2400 Gerät(e) gefunden."), QStringLiteral("verbunden."),
                        QStringLiteral("Suche Bluetooth Geräte")});

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* topLayout = new QHBoxLayout(top);

    GroupManual = new QGroupBox(QStringLiteral("Schnittstelle manuell"), top);
    GroupManual->setObjectName(QStringLiteral("GroupManual"));
    auto* grid = new QGridLayout(GroupManual);
    EditComport = new QComboBox(GroupManual);
    EditComport->setObjectName(QStringLiteral("EditComport"));
    EditGeraet = new QComboBox(GroupManual);
    EditGeraet->setObjectName(QStringLiteral("EditGeraet"));
    EditGeraet->addItems(DeviceTypeNames());
    EditBaudrate = new QComboBox(GroupManual);
    EditBaudrate->setObjectName(QStringLiteral("EditBaudrate"));
    EditBaudrate->addItems(TInputLink::BaudEntries());
    LabelStatus = statusLabel(GroupManual, "LabelStatus", QStringLiteral("RS232 geschlossen"));
    const char* labels[] = {"Port", "Gerät", "Baudrate", "Status"};
    QWidget* fields[] = {EditComport, EditGeraet, EditBaudrate, LabelStatus};
    // Row i takes a caption from labels and the control from fields; the arrays must stay the same
    // length as the loop count.
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), GroupManual);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(l, i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    topLayout->addWidget(GroupManual);

    // The button is added to the box's existing layout, so each group's layout must be created
    // before its buttons.
    auto button = [](QPushButton*& b, QWidget* box, const char* name, const QString& caption) {
        b = new QPushButton(caption, box);
        b->setObjectName(QLatin1String(name));
        box->layout()->addWidget(b);
    };
    GroupUsb = new QGroupBox(QStringLiteral("USB"), top);
    GroupUsb->setObjectName(QStringLiteral("GroupUsb"));
    auto* usbLayout = new QVBoxLayout(GroupUsb);
    button(BtIntegralDownload, GroupUsb, "BtIntegralDownload", QStringLiteral("VX5x00"));
    button(ElPBtKQ310, GroupUsb, "ElPBtKQ310", QStringLiteral("KQ310"));
    button(btnVX2400Download, GroupUsb, "btnVX2400Download", QStringLiteral("VX2400"));
    LabelInfoAuswahl = statusLabel(GroupUsb, "LabelInfoAuswahl", QStringLiteral("Keine Auswahl"));
    usbLayout->addWidget(LabelInfoAuswahl);
    usbLayout->addStretch();
    topLayout->addWidget(GroupUsb);

    GroupBle = new QGroupBox(QStringLiteral("Bluetooth LE"), top);
    GroupBle->setObjectName(QStringLiteral("GroupBle"));
    auto* bleLayout = new QVBoxLayout(GroupBle);
    button(btnTcpOn, GroupBle, "btnTcpOn", QStringLiteral("TCP On"));
    button(btnTcpOff, GroupBle, "btnTcpOff", QStringLiteral("TCP Off"));
    button(btnVX240Bluetooth, GroupBle, "btnVX240Bluetooth", QStringLiteral("VX2400 Dongle"));
    cmbListVX2400 = new QComboBox(GroupBle);
    cmbListVX2400->setObjectName(QStringLiteral("cmbListVX2400"));
    // Its text may be set apart from the entries (two blanks while a scan runs).
    cmbListVX2400->setEditable(true);
    cmbListVX2400->lineEdit()->setReadOnly(true);
    cmbListVX2400->setInsertPolicy(QComboBox::NoInsert);
    bleLayout->addWidget(cmbListVX2400);
    bleLayout->addStretch();
    topLayout->addWidget(GroupBle);

    topLayout->addStretch();
    BTSave = new QPushButton(QStringLiteral("Speichern"), top);
    BTSave->setObjectName(QStringLiteral("BTSave"));
    BTSave->setToolTip(QStringLiteral("Einstellung speichern"));
    // Stays disabled until the user changes a setting or a save fails.
    BTSave->setEnabled(false);
    topLayout->addWidget(BTSave, 0, Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    BtExit = new QToolButton(bottom);
    BtExit->setObjectName(QStringLiteral("BtExit"));
    BtExit->setIcon(ToolIcon(ToolImage::Exit));
    BtExit->setIconSize(QSize(32, 32));
    BtExit->setToolTip(QStringLiteral("Schließen"));
    BtHilfe = new QToolButton(bottom);
    BtHilfe->setObjectName(QStringLiteral("BtHilfe"));
    BtHilfe->setIcon(ToolIcon(ToolImage::Help));
    BtHilfe->setIconSize(QSize(32, 32));
    BtHilfe->setToolTip(QStringLiteral("Hilfe"));
    cbStop = new QCheckBox(QStringLiteral("Stop"), bottom);
    cbStop->setObjectName(QStringLiteral("cbStop"));
    bottomLayout->addWidget(BtExit);
    bottomLayout->addWidget(BtHilfe);
    bottomLayout->addSpacing(20);
    bottomLayout->addWidget(cbStop);
    bottomLayout->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addWidget(top);
    main->addWidget(Memo1, 1);
    main->addWidget(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    // Only the user's choices run the change handlers; the program's own assignments don't.
    connect(EditComport, &QComboBox::activated, this, &TFormEingang::EditComportChange);
    connect(EditGeraet, &QComboBox::activated, this, &TFormEingang::EditGeraetChange);
    connect(EditBaudrate, &QComboBox::activated, this, &TFormEingang::EditBaudrateChange);
    connect(BTSave, &QPushButton::clicked, this, &TFormEingang::BTSaveClick);
    connect(BtHilfe, &QToolButton::clicked, this, &TFormEingang::BtHilfeClick);
    connect(BtExit, &QToolButton::clicked, this, &TFormEingang::BtExitClick);
    connect(Timer1, &QTimer::timeout, this, &TFormEingang::Timer1Timer);
    connect(ElPBtKQ310, &QPushButton::clicked, this, &TFormEingang::ElPBtKQ310Click);
    connect(BtIntegralDownload, &QPushButton::clicked, this, &TFormEingang::BtIntegralDownloadClick);
    connect(btnVX2400Download, &QPushButton::clicked, this, &TFormEingang::btnVX2400DownloadClick);
    connect(btnVX240Bluetooth, &QPushButton::clicked, this, &TFormEingang::btnVX240BluetoothClick);
    connect(cmbListVX2400, &QComboBox::activated, this, &TFormEingang::cmbListVX2400Change);
    connect(btnTcpOn, &QPushButton::clicked, this, &TFormEingang::btnTcpOnClick);
    connect(btnTcpOff, &QPushButton::clicked, this, &TFormEingang::btnTcpOffClick);

    FLink.LineSeen = [this](const QString& line) {
        // Lines from the link are logged only while the dialog is visible.
        if (isVisible()) AddLog(line);
    };
    // The box opens after the tick: while it is open the pump goes on (and clears what
    // a lost link left).
    FLink.Inform = [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [text] { ShowInfo(text); }, Qt::QueuedConnection);
    };
    // Every change the link reports refreshes all the controls at once.
    FLink.Changed = [this] { showLink(); };
    QString adapterError;
    // Start may fill adapterError besides its port result. That box is queued, so it opens only
    // after the constructor has finished.
    showPortResult(FLink.Start(adapterError));
    if (!adapterError.isEmpty())
        QMetaObject::invokeMethod(
            this, [adapterError] { ShowError(adapterError); }, Qt::QueuedConnection);
    showLink();
    Timer1->start();
}

TFormEingang::~TFormEingang() {
    // The callbacks capture this, and the link is held only by reference, so they are cleared
    // before the dialog is freed.
    FLink.LineSeen = nullptr;
    FLink.Inform = nullptr;
    FLink.Changed = nullptr;
    if (FormEingang == this) FormEingang = nullptr;
}

void TFormEingang::showLink() {
    setEntries(EditComport, FLink.PortEntries());
    setComboText(EditComport, FLink.PortEntry());
    // The port cannot be changed while the link reports it locked.
    EditComport->setEnabled(!FLink.PortLocked());
    EditGeraet->setCurrentIndex(DeviceTypeIndex(DeviceType));
    EditBaudrate->setCurrentIndex(FLink.BaudIndex());
    LabelStatus->setText(FLink.StatusText());
    setEntries(cmbListVX2400, FLink.AnalyserEntries());
    // The index is set before the edit text, so the text the link gives (for example, blanks
    // during a scan) wins over the entry text.
    cmbListVX2400->setCurrentIndex(FLink.AnalyserIndex());
    cmbListVX2400->setEditText(FLink.AnalyserText());
}

void TFormEingang::showPortResult(const TPortResult& r) {
    // The label is reset to "Keine Auswahl" on every result, even a success. Only the two failure
    // kinds open a box; the first gives the port number, then two lines of advice.
    LabelInfoAuswahl->setText(T->Strings[7]);
    if (r.Open == TPortOpen::OpenFailed)
        ShowError(T->Strings[1] + QString::number(r.Port) + u'\n' + T->Strings[2] + u'\n' + T->Strings[3]);
    else if (r.Open == TPortOpen::SetupFailed)
        ShowError(T->Strings[4] + QString::number(r.Port));
}

void TFormEingang::AddLog(const QString& Line) {
    // At most 501 lines: before the new one goes in, the oldest go beyond 500.
    while (Memo1->document()->blockCount() > 500) {
        QTextCursor c(Memo1->document()->firstBlock());
        c.select(QTextCursor::BlockUnderCursor);
        // Selecting the first block and extending to the start of the next takes its line end too,
        // so no empty line stays at the top.
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    Memo1->appendPlainText(Line);
}

void TFormEingang::ScanComPorts() {
    FLink.ScanPorts();
    showLink();
}

void TFormEingang::SaveSettings() {
    FLink.SaveSettings();
}

void TFormEingang::showEvent(QShowEvent* e) {
    // Only the program's own show calls place the window; a spontaneous show from the window
    // system leaves it where it is.
    if (!e->spontaneous()) place();
    QDialog::showEvent(e);
    FormShow();
}

void TFormEingang::place() {
    QScreen* s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    // The place is computed once per free screen area and cached in FPlace; it is computed again
    // only after that area changes.
    if (FPlacedOn != avail) {
        // Once framed the frame's margins are known; before the first showing a title
        // bar is allowed for.
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                   frame.bottom() - client.bottom());
        // Empty margins mean the window has no frame yet, so a guessed title bar and border are
        // used, scaled by the device pixel ratio.
        if (m.isNull()) {
            // A title bar and a thin border, drawn in the screen's own pixels.
            const qreal dpr = s->devicePixelRatio();
            auto px = [dpr](int n) { return int(std::ceil(n / dpr)); };
            m = QMargins(px(1), px(24), px(1), px(1));
        }
        // A few pixels to spare: a frame's size may differ from the guess.
        const int spare = frame == client ? 8 : 0;
        const QSize room = avail.size() - QSize(m.left() + m.right() + spare, m.top() + m.bottom() + spare);
        // The design size, shrunk to the room; the minimum size hint, itself capped at the room,
        // is the floor, so the result never leaves the room.
        const QSize size =
            QSize(DesignWidth, DesignHeight).boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
        // The frame centred, its top left corner on the screen.
        const QSize outer = size + QSize(m.left() + m.right(), m.top() + m.bottom());
        // Example: a free area of 800×600 at (0,0), a size of 700×500 and margins (1,24,1,1) give
        // an outer frame of 702×525. Its corner goes to (49,37), and the client area to (50,61).
        QPoint at = avail.topLeft() +
                    QPoint((avail.width() - outer.width()) / 2, (avail.height() - outer.height()) / 2);
        // When the frame is larger than the free area, its top left corner is kept on the screen
        // instead of centring it.
        at.setX(std::max(at.x(), avail.left()));
        at.setY(std::max(at.y(), avail.top()));
        at += QPoint(m.left(), m.top());
        FPlace = QRect(at, size);
        FPlacedOn = avail;
    }
    // The client area's place, which the window manager keeps whatever frame it adds:
    // the window comes back where it stood.
    setGeometry(FPlace);
}

void TFormEingang::FormShow() {
    // TranslateForm may overwrite the status labels, so showLink runs after it to show the link's
    // real state.
    TranslateForm(this);
    // The language file carries a status text of its own; the window shows the link.
    const bool stored = FLink.Shown();
    showLink();
    if (stored) LabelInfoAuswahl->setText(T->Strings[6]);
}

void TFormEingang::done(int r) {
    // accept and reject both end in done, so FormClose runs before the dialog ends whichever way
    // it closes.
    FormClose();
    QDialog::done(r);
}

void TFormEingang::FormClose() {
    // Unticks Stop, so the ticks after closing run the link with stop off.
    cbStop->setChecked(false);
    // The save question is asked only while there are unsaved changes.
    if (BTSave->isEnabled() && AskYesNo(T->Strings[0])) saveSettingsShown();
}

void TFormEingang::EditComportChange() {
    BTSave->setEnabled(true);
    // The change counts as unsaved even if opening the chosen port fails.
    const TPortResult r = FLink.ChoosePort(EditComport->currentText());
    showLink();
    showPortResult(r);
}

void TFormEingang::EditBaudrateChange() {
    BTSave->setEnabled(true);
    const TPortResult r = FLink.ChooseBaud(EditBaudrate->currentIndex());
    showLink();
    showPortResult(r);
}

void TFormEingang::EditGeraetChange() {
    // Only the device type is handed to the link; no port result or refresh follows.
    FLink.ChooseDevice(DeviceTypeAt(EditGeraet->currentIndex()));
    BTSave->setEnabled(true);
}

void TFormEingang::BTSaveClick() {
    saveSettingsShown();
}

void TFormEingang::saveSettingsShown() {
    try {
        SaveSettings();
        // After a failed save the button stays enabled, so the user can try again and closing asks
        // again.
        BTSave->setEnabled(false);
    } catch (const IniFileError&) {
        ShowCaughtError();
    }
}

void TFormEingang::showSaveError(const QString& error) {
    if (!error.isEmpty()) ShowError(error);
}

void TFormEingang::BtHilfeClick() {
    OpenHelpTopic(QStringLiteral("Schnittstelle"));
}

void TFormEingang::BtExitClick() {
    // A running adapter scan is aborted first, so it does not go on after the dialog closes.
    FLink.AbortScan();
    close();
}

void TFormEingang::ElPBtKQ310Click() {
    // The model text starts the error boxes, and notFound is the full text of the "not found" box.
    usbSetup(TUsbAnalyser::KQ310, QStringLiteral("KQ310 "), QStringLiteral("KQ310 USB ") + T->Strings[11]);
}

void TFormEingang::BtIntegralDownloadClick() {
    usbSetup(TUsbAnalyser::VX5x00, QStringLiteral("VX5200 "), QStringLiteral("VX5200 ") + T->Strings[11]);
}

void TFormEingang::btnVX2400DownloadClick() {
    usbSetup(TUsbAnalyser::VX2400, QStringLiteral("VX2400 "), QStringLiteral("VX2400 ") + T->Strings[11]);
}

void TFormEingang::usbSetup(TUsbAnalyser analyser, const QString& modelText, const QString& notFound) {
    const TUsbResult r = FLink.SetUpUsb(analyser);
    // The controls are refreshed before any box opens, whatever the result.
    showLink();
    switch (r.Result) {
    case TUsbResult::NotFound:
        ShowError(notFound);
        return;
    case TUsbResult::OpenFailed:
        ShowError(modelText + T->Strings[12]);
        return;
    case TUsbResult::SetupFailed:
        ShowError(T->Strings[5] + QString::number(r.Port));
        return;
    case TUsbResult::Opened:
        break;
    }
    const QString port = QString::number(r.Port);
    // The success box lists the model, the port, the baud rate and "gespeichert". The save button
    // turns off only when the link reports no save error.
    ShowInfo(modelText + T->Strings[8] + u'\n' + QStringLiteral("Com: ") + port + u'\n' + T->Strings[9] +
             u' ' + QString::number(r.Baud) + QStringLiteral(" baud") + u'\n' + T->Strings[10]);
    if (r.SaveError.isEmpty())
        BTSave->setEnabled(false);
    else
        ShowError(r.SaveError);
    LabelInfoAuswahl->setText(T->Strings[6]);
}

void TFormEingang::setSetupButtonsEnabled(bool on) {
    // These are all the controls that start a set-up, so one set-up cannot start while another
    // runs.
    for (QWidget* w : std::initializer_list<QWidget*>{BtIntegralDownload, ElPBtKQ310, btnVX2400Download,
                                                      btnTcpOn, btnTcpOff, btnVX240Bluetooth, cmbListVX2400})
        w->setEnabled(on);
}

void TFormEingang::btnVX240BluetoothClick() {
    // A second click while a scan runs does nothing.
    if (FLink.Scanning()) return;
    Memo1->appendPlainText(T->Strings[15]);
    // No second set-up may start while the adapter's waits serve the event loop.
    setSetupButtonsEnabled(false);
    const TAdapterScan r = FLink.ScanAdapter();
    // The buttons are enabled again before any box opens, whatever the result.
    setSetupButtonsEnabled(true);
    showLink();
    switch (r.Result) {
    case TAdapterScan::Busy:
    case TAdapterScan::Aborted:
        return;
    case TAdapterScan::OpenFailed:
        ShowError(T->Strings[5] + QString::number(r.Port));
        return;
    case TAdapterScan::Failed:
        ShowError(r.Error);
        return;
    case TAdapterScan::Scanned:
        break;
    }
    // Any count but one gives only an information box. With exactly one device, the link's choice
    // is shown and reported.
    if (r.Count != 1) {
        ShowInfo(QString::number(r.Count) + u' ' + T->Strings[13]);
        return;
    }
    Memo1->appendPlainText(QStringLiteral("1 ") + T->Strings[13]);
    if (r.Choice.Connected) ShowInfo(r.Choice.Label + u' ' + T->Strings[14]);
    showSaveError(r.Choice.SaveError);
}

void TFormEingang::cmbListVX2400Change() {
    // The link connects the chosen entry; its label names the device in the box.
    const TAnalyserChoice r = FLink.ChooseAnalyser(cmbListVX2400->currentIndex());
    showLink();
    if (r.Connected) ShowInfo(r.Label + u' ' + T->Strings[14]);
    showSaveError(r.SaveError);
}

void TFormEingang::btnTcpOnClick() {
    QString saveError;
    // BridgeOn may fill saveError, which is reported after the controls are refreshed.
    FLink.BridgeOn(saveError);
    showLink();
    showSaveError(saveError);
}

void TFormEingang::btnTcpOffClick() {
    FLink.BridgeOff();
    showLink();
}

void TFormEingang::Timer1Timer() {
    // The timer stops during the tick, so a tick that runs long or opens a box cannot overlap the
    // next; the next starts 100 ms after this one ends.
    Timer1->stop();
    FLink.Tick(cbStop->isChecked());
    Timer1->start();
}
