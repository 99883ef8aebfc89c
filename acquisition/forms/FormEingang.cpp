#include "acquisition/forms/FormEingang.h"

#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/FormGlobal.h"
#include "common/Helpers.h"
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "acquisition/link/Serial.h"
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
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


const QStringList TFormEingang::DeviceNames = {
    QStringLiteral("HVL 3300,3800"), QStringLiteral("HVL Mira"),  QStringLiteral("HVL80 "),
    QStringLiteral("HVL Quadra"),    QStringLiteral("HVL 6300"),  QStringLiteral("HVL MiraNT"),
    QStringLiteral("HVL KQ310"),     QStringLiteral("HVL VX5x00"), QStringLiteral("VX2400")};

namespace {

const QString kSection = QStringLiteral("Eingang");

// Assigning a text selects the entry with that text, or none.
void setComboText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text, Qt::MatchExactly)); }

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
int portFromText(const QString& text) { return text.size() >= 4 ? StrToIntLoose(text.mid(3, 2)) : -1; }

} // namespace

TFormEingang::TFormEingang(QWidget* parent) : QDialog(parent) {
    FormEingang = this;
    setObjectName(QStringLiteral("FormEingang"));
    setWindowTitle(QStringLiteral("Dateneingang"));
    resize(715, 571);

    T = new TStrHolder(this, QStringLiteral("T"),
                       {QStringLiteral("Neue Einstellungen speichern ?"),
                        QStringLiteral("Fehler beim Öffnen der Schnittstelle  COM"),
                        QStringLiteral("Ändern Sie bitte die Schnittstelle im Menu"),
                        QStringLiteral("Sonderfunktionen Serielle Schnittstelle"),
                        QStringLiteral("Fehler beim Initialisieren der Schnittstelle COM"),
                        QStringLiteral("Fehler beim Öffnen der Schnittstelle 2 COM"),
                        QStringLiteral("Auswahl gespeichert"),
                        QStringLiteral("Keine Auswahl"),
                        QStringLiteral("gefunden"),
                        QStringLiteral("mit"),
                        QStringLiteral("gespeichert"),
                        QStringLiteral("nicht gefunden"),
                        QStringLiteral("nicht installiert"),
                        QStringLiteral("VX2400 Gerät(e) gefunden."),
                        QStringLiteral("verbunden."),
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
    EditBaudrate->addItems({QStringLiteral("1200 Baud"), QStringLiteral("9600 Baud"), QStringLiteral("115200 Baud")});
    LabelStatus = statusLabel(GroupManual, "LabelStatus", QStringLiteral("RS232 geschlossen"));
    const char* labels[] = {"Port", "Gerät", "Baudrate", "Status"};
    QWidget* fields[] = {EditComport, EditGeraet, EditBaudrate, LabelStatus};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), GroupManual);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(l, i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    topLayout->addWidget(GroupManual);

    // The USB set-up buttons and the Bluetooth LE frame join with the connection set-up.
    GroupUsb = new QGroupBox(QStringLiteral("USB"), top);
    GroupUsb->setObjectName(QStringLiteral("GroupUsb"));
    auto* usbLayout = new QVBoxLayout(GroupUsb);
    LabelInfoAuswahl = statusLabel(GroupUsb, "LabelInfoAuswahl", QStringLiteral("Keine Auswahl"));
    usbLayout->addWidget(LabelInfoAuswahl);
    usbLayout->addStretch();
    topLayout->addWidget(GroupUsb);

    topLayout->addStretch();
    BTSave = new QPushButton(QStringLiteral("Speichern"), top);
    BTSave->setObjectName(QStringLiteral("BTSave"));
    BTSave->setToolTip(QStringLiteral("Einstellung speichern"));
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

    Pump.LineSeen = [this](const QString& line) {
        if (isVisible()) AddLog(line);
    };
    Pump.LinkLost = [this] { LabelStatus->setText(QStringLiteral("RS232 closed")); };
    FormCreate();
    Timer1->start();
}

TFormEingang::~TFormEingang() {
    // FormDestroy: close the port and free it.
    if (Serial) Serial->Close();
    delete Serial;
    Serial = nullptr;
    if (FormEingang == this) FormEingang = nullptr;
}

void TFormEingang::FormCreate() {
    BridgeDevices.clear();
    BridgeState = 1;
    BridgeActive = false;
    BleName.clear();
    UseDongle = false;
    ScanComPorts();
    ClearMeasurement();
    LoadSettings();
    if (!UseDongle) {
        ClosePort();
        OpenPort();
    }
    NtColumns.fill(NtUnusedColumn);
    BleMacs.clear();
    BleNames.clear();
    // The reconnect of a saved adapter analyser joins with the Bluetooth LE adapter.
}

void TFormEingang::ScanComPorts() {
    if (Serial) Serial->Close();
    delete Serial;
    Serial = new TSerial;
    Pump.Serial = Serial;
    ComPortTable::Instance().Refresh();
    EditComport->clear();
    TSerial probe;
    for (int n = 1; n <= ComPortTable::MaxPort; ++n) {
        probe.Port = n;
        if (probe.PortExists()) EditComport->addItem(QStringLiteral("Com") + QString::number(n));
    }
    EditComport->addItem(QStringLiteral("non"));
    EditComport->setCurrentIndex(-1); // a filled list starts without a choice
}

void TFormEingang::OpenPort() {
    Pump.LinkOpened();
    if (Serial->Active) Serial->Close();
    ComPort = portFromText(EditComport->currentText());
    if (ComPort >= 1 && ComPort <= ComPortTable::MaxPort) {
        Serial->Port = ComPort;
        Serial->Baud = Baud;
        Serial->NoErrorChar = true;
        Serial->Open();
        if (Serial->Error) {
            ShowError(T->Strings[1] + QString::number(ComPort) + u'\n' + T->Strings[2] + u'\n' + T->Strings[3]);
        } else {
            Serial->Setup();
            if (Serial->Error) ShowError(T->Strings[4] + QString::number(ComPort));
        }
    }
    LabelStatus->setText(Serial->Active ? QStringLiteral("RS232 OK") : QStringLiteral("Init-Error"));
    LabelInfoAuswahl->setText(T->Strings[7]);
    if (Serial->Active) Serial->WriteString(" ");
    Serial->SetDtr(true);
    Serial->SetRts(true);
    Pump.LinkOpened();
}

void TFormEingang::ClosePort() {
    if (Serial->Handle && !Serial->Active) Serial->Setup();
    if (Serial->Active) Serial->WriteString("W904\r");
    QThread::msleep(300);
    Serial->Close();
    LabelStatus->setText(QStringLiteral("RS232 closed"));
}

void TFormEingang::ClearMeasurement() { TInputPump::ClearMeasurement(); }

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
    const IniFile ini(SettingsFileName());
    BleName = ini.ReadString(kSection, QStringLiteral("VX2400_NAME"), QString());
    BleMac = ini.ReadString(kSection, QStringLiteral("VX2400_MAC"), QString());
    if (BleMac.size() > 1) UseDongle = true;
    BridgeHost = ini.ReadString(kSection, QStringLiteral("HOST"), QStringLiteral("localhost"));
    BridgePort = ini.ReadInteger(kSection, QStringLiteral("PORT"), 30000);
    ComPort = ini.ReadInteger(kSection, QStringLiteral("Comport"), -1);
    DeviceType = ini.ReadInteger(kSection, QStringLiteral("Geraet"), 3);
    Baud = ini.ReadInteger(kSection, QStringLiteral("Baudrate"), 9600);
    if (ini.ReadInteger(kSection, QStringLiteral("TCP_ACTIVE"), 0) == 1) {
        BridgeActive = true;
        EditComport->addItem(QStringLiteral("Tcp"));
        setComboText(EditComport, QStringLiteral("Tcp"));
        EditComport->setEnabled(false);
    } else {
        BridgeActive = false;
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
    IniFile ini(SettingsFileName());
    const QString upper = QStringLiteral("EINGANG");
    ini.WriteString(upper, QStringLiteral("VX2400_NAME"), UseDongle ? BleName : QString());
    ini.WriteString(upper, QStringLiteral("VX2400_MAC"), UseDongle ? BleMac : QString());
    ini.WriteInteger(upper, QStringLiteral("COMPORT"), ComPort);
    ini.WriteInteger(upper, QStringLiteral("GERAET"), DeviceType);
    ini.WriteInteger(upper, QStringLiteral("Baudrate"), Baud);
    ini.WriteInteger(kSection, QStringLiteral("TCP_ACTIVE"), BridgeActive ? 1 : 0);
}

void TFormEingang::showEvent(QShowEvent* e) {
    // Centred on the screen at every showing, the first one too (before it is mapped,
    // so the window manager places it there).
    if (!e->spontaneous()) {
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(e);
    FormShow();
}

void TFormEingang::FormShow() {
    // The form's texts are translated here once language files are supported.
    EditGeraet->setCurrentIndex(DeviceType - 1);
    if (ComPort <= -1) return;
    if (!UseDongle) setComboText(EditComport, QStringLiteral("Com") + QString::number(ComPort));
    LabelInfoAuswahl->setText(T->Strings[6]);
}

void TFormEingang::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TFormEingang::FormClose() {
    cbStop->setChecked(false);
    if (BTSave->isEnabled() && AskYesNo(T->Strings[0])) {
        try {
            SaveSettings();
            BTSave->setEnabled(false);
        } catch (const IniFileError& e) {
            ShowError(e.Message);
        }
    }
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
    try {
        SaveSettings();
        BTSave->setEnabled(false);
    } catch (const IniFileError& e) {
        ShowError(e.Message);
    }
}

void TFormEingang::BtHilfeClick() { OpenHelpTopic(QStringLiteral("Schnittstelle")); }

void TFormEingang::BtExitClick() {
    // A running adapter scan is told to stop waiting once the adapter link exists.
    close();
}

void TFormEingang::Timer1Timer() {
    Timer1->stop();
    Pump.Discard = cbStop->isChecked();
    Pump.Tick();
    Timer1->start();
}
