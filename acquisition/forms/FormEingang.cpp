#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/Formlang.h"

#include "acquisition/core/Settings.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormGlobal.h"
#include "acquisition/link/FormDongle.h"
#include "acquisition/link/FormRs232Lib.h"
#include "acquisition/link/InputSettings.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "acquisition/link/Serial.h"
#include "common/DeviceLabel.h"
#include "common/Helpers.h"
#include "platform/Codec.h"
#include "platform/ComPortTable.h"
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

const QStringList TFormEingang::DeviceNames = {
    QStringLiteral("HVL 3300,3800"), QStringLiteral("HVL Mira"),   QStringLiteral("HVL80 "),
    QStringLiteral("HVL Quadra"),    QStringLiteral("HVL 6300"),   QStringLiteral("HVL MiraNT"),
    QStringLiteral("HVL KQ310"),     QStringLiteral("HVL VX5x00"), QStringLiteral("VX2400")};

namespace {

// Assigning a text selects the entry with that text, or none.
void setComboText(QComboBox* c, const QString& text) {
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

// "Com" + n gives n from its 4th and 5th characters; anything shorter gives -1.
int portFromText(const QString& text) {
    return text.size() >= 4 ? StrToIntLoose(text.mid(3, 2)) : -1;
}

} // namespace

TFormEingang::TFormEingang(TFormDongle* dongle, QWidget* parent) : QDialog(parent) {
    FormEingang = this;
    setObjectName(QStringLiteral("FormEingang"));
    setWindowTitle(QStringLiteral("Dateneingang"));
    resize(DesignWidth, DesignHeight);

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
    EditGeraet->addItems(DeviceNames);
    EditBaudrate = new QComboBox(GroupManual);
    EditBaudrate->setObjectName(QStringLiteral("EditBaudrate"));
    EditBaudrate->addItems(
        {QStringLiteral("1200 Baud"), QStringLiteral("9600 Baud"), QStringLiteral("115200 Baud")});
    FClosedStatus = QStringLiteral("RS232 geschlossen");
    LabelStatus = statusLabel(GroupManual, "LabelStatus", FClosedStatus);
    const char* labels[] = {"Port", "Gerät", "Baudrate", "Status"};
    QWidget* fields[] = {EditComport, EditGeraet, EditBaudrate, LabelStatus};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), GroupManual);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(l, i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    topLayout->addWidget(GroupManual);

    auto button = [](QPushButton*& b, QWidget* box, const char* name, const QString& caption) {
        b = new QPushButton(caption, box);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false); // Return presses no button of this window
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
    BTSave->setEnabled(false);
    BTSave->setAutoDefault(false);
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

    Pump.LineSeen = [this](const QString& line) {
        if (isVisible()) AddLog(line);
    };
    Pump.LinkLost = [this] { setPortStatus(QStringLiteral("RS232 closed")); };
    // The adapter comes from the program's start; the bridge client is wired there too.
    Pump.SetDongle(dongle);
    // The box opens after the tick: while it is open the pump goes on (and clears what
    // a lost link left).
    Pump.Inform = [this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [text] { ShowInfo(text); }, Qt::QueuedConnection);
    };
    Pump.BridgeDevicesListed = [this](const QStringList& devices) {
        for (const QString& label : devices)
            if (cmbListVX2400->findText(label, Qt::MatchExactly) < 0) cmbListVX2400->addItem(label);
        if (devices.size() == 1) {
            cmbListVX2400->setCurrentIndex(cmbListVX2400->findText(devices.first(), Qt::MatchExactly));
            cmbListVX2400->setEditText(devices.first());
        } else {
            // Nothing is chosen until the user chooses.
            cmbListVX2400->setCurrentIndex(-1);
            cmbListVX2400->setEditText(QStringLiteral("  "));
        }
    };
    Pump.BridgeEnded = [this] {
        setComboText(EditComport, QStringLiteral("non"));
        EditComport->setEnabled(true);
    };
    FormCreate();
    Timer1->start();
}

TFormEingang::~TFormEingang() {
    // FormDestroy: the pump closes the port and frees it.
    if (FormEingang == this) FormEingang = nullptr;
}

void TFormEingang::FormCreate() {
    BleName.clear();
    ScanComPorts();
    ClearMeasurement();
    LoadSettings();
    // A saved adapter analyser (a MAC) is reconnected below instead of opening a port.
    const bool savedAdapter = BleMac.size() > 1;
    if (!savedAdapter) {
        ClosePort();
        OpenPort();
    }
    NtColumns = TInputState::UnusedColumns();
    BleMacs.clear();
    BleNames.clear();
    if (savedAdapter) reconnectSavedAnalyser();
}

void TFormEingang::reconnectSavedAnalyser() {
    // Nothing is said when the adapter or the analyser is away: no path is active then.
    // An adapter that stays in data mode is told, with what to do about it.
    if (!Pump.Dongle() || !Pump.Dongle()->OpenDongle()) return;
    Pump.Dongle()->Link->PulseCp2103Gpio();
    if (!Pump.Dongle()->RebootToCommandMode()) {
        const QString text = Pump.Dongle()->LastError;
        if (!text.isEmpty())
            QMetaObject::invokeMethod(
                this, [text] { ShowError(text); }, Qt::QueuedConnection);
        return;
    }
    if (!Pump.Dongle()->ConnectDevice(BleMac)) return;
    cmbListVX2400->clear();
    cmbListVX2400->addItem(BleName);
    cmbListVX2400->setCurrentIndex(0);
    BleMacs.append(BleMac);
    BleNames.append(BleName);
    FRestoredLabel = BleName;
    Pump.StartAdapter();
    setComboText(EditComport, QStringLiteral("Com") + QString::number(Pump.Dongle()->Port));
    DeviceType = 9;
    setComboText(EditGeraet, QStringLiteral("VX2400"));
    EditBaudrate->setCurrentIndex(2);
}

void TFormEingang::ScanComPorts() {
    const bool wasOpen = Serial()->Active;
    Pump.NewPort();
    if (wasOpen) setPortStatus(QStringLiteral("RS232 closed"));
    ComPortTable::Instance().Refresh();
    EditComport->clear();
    TSerial probe;
    const ComPortTable::Reading table(ComPortTable::Instance());
    for (int n = 1; n <= ComPortTable::MaxPort; ++n) {
        probe.Port = n;
        if (probe.PortExists()) EditComport->addItem(QStringLiteral("Com") + QString::number(n));
    }
    EditComport->addItem(QStringLiteral("non"));
    EditComport->setCurrentIndex(-1); // a filled list starts without a choice
}

void TFormEingang::OpenPort() {
    ComPort = portFromText(EditComport->currentText());
    // The analyser hears one blank once its port is open.
    const TPortOpen result = Pump.OpenSerial(ComPort, Baud, " ");
    Pump.LinkOpened();
    setPortStatus(QStringLiteral("Init-Error"));
    LabelInfoAuswahl->setText(T->Strings[7]);
    if (result == TPortOpen::OpenFailed)
        ShowError(T->Strings[1] + QString::number(ComPort) + u'\n' + T->Strings[2] + u'\n' + T->Strings[3]);
    else if (result == TPortOpen::SetupFailed)
        ShowError(T->Strings[4] + QString::number(ComPort));
}

void TFormEingang::ClosePort() {
    Pump.CloseSerial();
    setPortStatus(QStringLiteral("RS232 closed"));
}

void TFormEingang::setPortStatus(const QString& whenClosed) {
    FClosedStatus = whenClosed;
    showPortStatus();
}

void TFormEingang::showPortStatus() {
    const bool open = Serial()->Active && !Serial()->Lost();
    LabelStatus->setText(open ? QStringLiteral("RS232 OK") : FClosedStatus);
}

void TFormEingang::ClearMeasurement() {
    TInputPump::ClearMeasurement();
}

void TFormEingang::AddLog(const QString& Line) {
    // At most 501 lines: before the new one goes in, the oldest go beyond 500.
    while (Memo1->document()->blockCount() > 500) {
        QTextCursor c(Memo1->document()->firstBlock());
        c.select(QTextCursor::BlockUnderCursor);
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    Memo1->appendPlainText(Line);
}

void TFormEingang::LoadSettings() {
    const TInputSettings st = TInputSettings::Load(SettingsFileName());
    BleName = st.BleName;
    BleMac = st.BleMac;
    Pump.SetBridgeAddress(st.BridgeHost, st.BridgePort);
    ComPort = st.ComPort;
    DeviceType = st.DeviceType;
    Baud = st.Baud;
    if (st.BridgeMode) {
        Pump.StartBridgeMode();
        EditComport->addItem(QStringLiteral("Tcp"));
        setComboText(EditComport, QStringLiteral("Tcp"));
        EditComport->setEnabled(false);
    }
    if (ComPort != -1) setComboText(EditComport, QStringLiteral("Com") + QString::number(ComPort));
    if (Baud == 9600)
        setComboText(EditBaudrate, QStringLiteral("9600 Baud"));
    else if (Baud == 115200)
        setComboText(EditBaudrate, QStringLiteral("115200 Baud"));
    else
        setComboText(EditBaudrate, QStringLiteral("1200 Baud"));
}

void TFormEingang::SaveSettings() {
    DeviceType = EditGeraet->currentIndex() + 1;
    ComPort = portFromText(EditComport->currentText());
    TInputSettings st;
    st.BleName = Pump.UseDongle() ? BleName : QString();
    st.BleMac = Pump.UseDongle() ? BleMac : QString();
    st.ComPort = ComPort;
    st.DeviceType = DeviceType;
    st.Baud = Baud;
    st.BridgeMode = Pump.BridgeActive();
    st.Save(SettingsFileName());
}

void TFormEingang::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) place();
    QDialog::showEvent(e);
    FormShow();
}

void TFormEingang::place() {
    QScreen* s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    if (FPlacedOn != avail) {
        // Once framed the frame's margins are known; before the first showing a title
        // bar is allowed for.
        const QRect frame = frameGeometry();
        const QRect client = geometry();
        QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                   frame.bottom() - client.bottom());
        if (m.isNull()) {
            // A title bar and a thin border, drawn in the screen's own pixels.
            const qreal dpr = s->devicePixelRatio();
            auto px = [dpr](int n) { return int(std::ceil(n / dpr)); };
            m = QMargins(px(1), px(24), px(1), px(1));
        }
        // A few pixels to spare: a frame's size may differ from the guess.
        const int spare = frame == client ? 8 : 0;
        const QSize room = avail.size() - QSize(m.left() + m.right() + spare, m.top() + m.bottom() + spare);
        const QSize size =
            QSize(DesignWidth, DesignHeight).boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
        // The frame centred, its top left corner on the screen.
        const QSize outer = size + QSize(m.left() + m.right(), m.top() + m.bottom());
        QPoint at = avail.topLeft() +
                    QPoint((avail.width() - outer.width()) / 2, (avail.height() - outer.height()) / 2);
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
    TranslateForm(this);
    // The language file carries a status text of its own; the status tells the port.
    showPortStatus();
    EditGeraet->setCurrentIndex(DeviceType - 1);
    if (ComPort <= -1) return;
    if (!Pump.UseDongle()) setComboText(EditComport, QStringLiteral("Com") + QString::number(ComPort));
    LabelInfoAuswahl->setText(T->Strings[6]);
}

void TFormEingang::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TFormEingang::FormClose() {
    cbStop->setChecked(false);
    if (BTSave->isEnabled() && AskYesNo(T->Strings[0])) saveSettingsShown();
}

void TFormEingang::EditComportChange() {
    BTSave->setEnabled(true);
    ClosePort();
    OpenPort();
}

void TFormEingang::EditBaudrateChange() {
    BTSave->setEnabled(true);
    Baud = StrToIntLoose(EditBaudrate->currentText());
    ClosePort();
    OpenPort();
}

void TFormEingang::EditGeraetChange() {
    DeviceType = EditGeraet->currentIndex() + 1;
    BTSave->setEnabled(true);
}

void TFormEingang::BTSaveClick() {
    saveSettingsShown();
}

void TFormEingang::saveSettingsShown() {
    try {
        SaveSettings();
        BTSave->setEnabled(false);
    } catch (const IniFileError&) {
        ShowCaughtError();
    }
}

void TFormEingang::BtHilfeClick() {
    OpenHelpTopic(QStringLiteral("Schnittstelle"));
}

void TFormEingang::BtExitClick() {
    // Only a running scan is told to stop: an abort also ends every later read of the
    // link, which would stop a connected analyser's data.
    if (FScanning && Pump.Dongle() && Pump.Dongle()->Link) Pump.Dongle()->Link->RequestAbort();
    close();
}

void TFormEingang::ElPBtKQ310Click() {
    usbSetup({QStringLiteral("830F"), 9600, QStringLiteral("9600 Baud"), 6, QStringLiteral("KQ310 "),
              QStringLiteral("KQ310 USB ") + T->Strings[11]});
}

void TFormEingang::BtIntegralDownloadClick() {
    usbSetup({QStringLiteral("8310"), 115200, QStringLiteral("115200 Baud"), 7, QStringLiteral("VX5200 "),
              QStringLiteral("VX5200 ") + T->Strings[11]});
}

void TFormEingang::btnVX2400DownloadClick() {
    usbSetup({QStringLiteral("8310"), 115200, QStringLiteral("115200 Baud"), 8, QStringLiteral("VX2400 "),
              QStringLiteral("VX2400 ") + T->Strings[11]});
}

void TFormEingang::usbSetup(const UsbModel& model) {
    ScanComPorts();
    if (Pump.UseDongle()) {
        Pump.StopAdapter(true);
        cmbListVX2400->setEditText(QString());
    }
    ComPort = FindUsbComPort(QStringLiteral("10C4"), model.ProductId, QStringLiteral("0001"));
    if (ComPort == 0) {
        ShowError(model.NotFound);
        return;
    }
    // No blank here, and the data age and the line run on.
    const TPortOpen result = Pump.OpenSerial(ComPort, model.BaudRate);
    showPortStatus();
    if (result == TPortOpen::OpenFailed) {
        ShowError(model.ModelText + T->Strings[12]);
        return;
    }
    if (result != TPortOpen::Opened) {
        ShowError(T->Strings[5] + QString::number(ComPort));
        return;
    }
    setComboText(EditBaudrate, model.BaudEntry);
    EditGeraet->setCurrentIndex(model.GeraetIndex);
    setComboText(EditComport, QStringLiteral("Com") + QString::number(ComPort));
    const QString port = QString::number(ComPort);
    ShowInfo(model.ModelText + T->Strings[8] + u'\n' + QStringLiteral("Com: ") + port + u'\n' +
             T->Strings[9] + u' ' + QString::number(model.BaudRate) + QStringLiteral(" baud") + u'\n' +
             T->Strings[10]);
    Baud = model.BaudRate;
    saveSettingsShown();
    LabelInfoAuswahl->setText(T->Strings[6]);
}

void TFormEingang::setSetupButtonsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{BtIntegralDownload, ElPBtKQ310, btnVX2400Download,
                                                      btnTcpOn, btnTcpOff, btnVX240Bluetooth, cmbListVX2400})
        w->setEnabled(on);
}

void TFormEingang::btnVX240BluetoothClick() {
    TFormDongle* const dongle = Pump.Dongle();
    if (FScanning || !dongle) return;
    // The adapter's waits serve the event loop: no second set-up may start meanwhile.
    FScanning = true;
    setSetupButtonsEnabled(false);
    struct Unlock {
        TFormEingang* Form;
        ~Unlock() {
            Form->FScanning = false;
            Form->setSetupButtonsEnabled(true);
        }
    } unlock{this};

    ScanComPorts();
    Pump.StopAdapter(false);
    Memo1->appendPlainText(T->Strings[15]);
    cmbListVX2400->clear();
    cmbListVX2400->setEditText(QStringLiteral("  "));
    BleNames.clear();
    BleMacs.clear();
    FRestoredLabel.clear();
    dongle->CloseDongle();
    if (!dongle->OpenDongle()) {
        // A port that was found but does not open; without an adapter its own text.
        ShowError(dongle->Port > 0 ? T->Strings[5] + QString::number(dongle->Port) : dongle->LastError);
        return;
    }
    TFormRs232Lib* link = dongle->Link;
    link->PulseCp2103Gpio();
    const bool ready = dongle->RebootToCommandMode();
    if (link->AbortRequested()) return;
    if (!ready) {
        ShowError(dongle->LastError);
        return;
    }
    link->Delay(20);
    const int n = dongle->ScanDevices(BleNames, BleMacs);
    if (link->AbortRequested()) return;
    if (n == 0 && !dongle->LastError.isEmpty()) {
        ShowError(dongle->LastError);
        return;
    }
    for (int i = 0; i < n; ++i)
        cmbListVX2400->addItem(DeviceLabel(BleNames[i]));
    // The first entry added is not a choice: the blank stays until the user chooses.
    cmbListVX2400->setCurrentIndex(-1);
    cmbListVX2400->setEditText(QStringLiteral("  "));
    if (n == 1) {
        Memo1->appendPlainText(QStringLiteral("1 ") + T->Strings[13]);
        cmbListVX2400->setCurrentIndex(0);
        FScanning = false;
        cmbListVX2400Change();
    } else {
        ShowInfo(QString::number(n) + u' ' + T->Strings[13]);
    }
}

void TFormEingang::cmbListVX2400Change() {
    const int i = cmbListVX2400->currentIndex();
    if (Pump.BridgeActive()) {
        Pump.ChooseBridgeDevice(cmbListVX2400->currentText());
        return;
    }
    if (i < 0 || i >= BleMacs.size() || i >= BleNames.size() || !Pump.Dongle()) return;
    if (!Pump.Dongle()->ConnectDevice(BleMacs[i])) return;
    Pump.StartAdapter();
    BleMac = BleMacs[i];
    // The entry restored at start is a label already.
    BleName = !FRestoredLabel.isEmpty() && BleNames[i] == FRestoredLabel ? FRestoredLabel
                                                                         : DeviceLabel(BleNames[i]);
    ShowInfo(BleName + u' ' + T->Strings[14]);
    setComboText(EditComport, QStringLiteral("Com") + QString::number(Pump.Dongle()->Port));
    DeviceType = 9;
    setComboText(EditGeraet, QStringLiteral("VX2400"));
    setComboText(EditBaudrate, QStringLiteral("115200 Baud"));
    try {
        SaveSettings();
    } catch (const IniFileError&) {
        ShowCaughtError();
    }
}

void TFormEingang::btnTcpOnClick() {
    // Ends the adapter and closes the port (without the close command).
    Pump.StartBridgeMode();
    setPortStatus(QStringLiteral("RS232 closed"));
    if (EditComport->findText(QStringLiteral("Tcp"), Qt::MatchExactly) < 0)
        EditComport->addItem(QStringLiteral("Tcp"));
    TicksSinceData = 0;
    EditGeraet->setCurrentIndex(8);
    setComboText(EditComport, QStringLiteral("Tcp"));
    EditComport->setEnabled(false);
    try {
        SaveSettings();
    } catch (const IniFileError&) {
        ShowCaughtError();
    }
}

void TFormEingang::btnTcpOffClick() {
    setComboText(EditComport, QStringLiteral("non"));
    EditComport->setEnabled(true);
    Pump.StopBridgeMode();
}

void TFormEingang::Timer1Timer() {
    Timer1->stop();
    Pump.SetDiscard(cbStop->isChecked());
    Pump.Tick();
    Timer1->start();
}
