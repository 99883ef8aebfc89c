/*
 * Works the bridge client of an analyser input from a console window. Each button calls one client
 * operation. While the console exists, the client's Log callback writes time-stamped lines here
 * and its Run callback starts programs through RunProgram. Scan and status first check for a
 * connection. Connect, scan and status run through guarded, so a BridgeError is shown rather than
 * thrown on. The destructor unhooks both callbacks.
 */
#include "acquisition/forms/FormTCP.h"

#include "acquisition/forms/Dialogs.h"
#include "acquisition/link/InputLink.h"
#include "common/LogTime.h"

#include <QDateTime>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormTCP::TFormTCP(TInputLink& input, QWidget* parent)
    : QDialog(parent), Client(input.Bridge()), FInput(input) {
    setObjectName(QStringLiteral("FormTCP"));
    setWindowTitle(QStringLiteral("FormTCP"));
    resize(662, 443);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Beyond MaxLogLines the oldest lines are dropped, so the log's memory stays bounded.
    Memo1->setMaximumBlockCount(MaxLogLines);
    Memo1->setPlainText(QStringLiteral("Memo1"));

    auto* buttons = new QGridLayout;
    // Creates a button, stores it in the given member and places it at its row and column of the
    // grid.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, int row, int column) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b, row, column);
    };
    button(btnconnect, "btnconnect", QStringLiteral("Connect"), 0, 0);
    button(btnScan, "btnScan", QStringLiteral("Scan"), 0, 1);
    button(btnGetStatus, "btnGetStatus", QStringLiteral("Get Status"), 0, 2);
    button(btnGetData, "btnGetData", QStringLiteral("Get Data"), 0, 3);
    button(btnDisconnect, "btnDisconnect", QStringLiteral("Disconnect"), 0, 4);
    button(btnStartServer, "btnStartServer", QStringLiteral("Start Server"), 1, 0);
    button(btnStoppServer, "btnStoppServer", QStringLiteral("Stopp Server"), 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo1, 1);

    connect(btnconnect, &QPushButton::clicked, this, &TFormTCP::btnconnectClick);
    connect(btnScan, &QPushButton::clicked, this, &TFormTCP::btnScanClick);
    connect(btnGetStatus, &QPushButton::clicked, this, &TFormTCP::btnGetStatusClick);
    connect(btnDisconnect, &QPushButton::clicked, this, &TFormTCP::btnDisconnectClick);
    connect(btnStartServer, &QPushButton::clicked, this, &TFormTCP::btnStartServerClick);
    connect(btnStoppServer, &QPushButton::clicked, this, &TFormTCP::btnStoppServerClick);

    // From here on the client's log output and program starts go through this console.
    Client.Log = [this](const QString& text) { Log(text); };
    Client.Run = [](const QString& program) { return RunProgram(program); };
}

TFormTCP::~TFormTCP() {
    // The callbacks are cleared so the client never calls into a destroyed console. The global
    // FormTCP is cleared only while it still points at this instance.
    Client.Log = nullptr;
    Client.Run = nullptr;
    if (FormTCP == this) FormTCP = nullptr;
}

void TFormTCP::Log(const QString& text) {
    // Each line is the formatted current time, " :", then the text.
    Memo1->appendPlainText(FormatLogTime(QDateTime::currentDateTime()) + QStringLiteral(" :") + text);
}

void TFormTCP::guarded(const std::function<void()>& op) {
    // Only BridgeError is caught here; any other exception leaves the handler.
    try {
        op();
    } catch (const BridgeError&) {
        ShowCaughtError();
    }
}

void TFormTCP::btnconnectClick() {
    // Host and port are read from the pump at each click, so changed settings apply at the next
    // connect.
    guarded([this] { Client.ConnectBridge(FInput.Pump().BridgeHost(), FInput.Pump().BridgePort()); });
}

void TFormTCP::btnScanClick() {
    if (!saidNotConnected()) guarded([this] { Client.StartScan(); });
}

void TFormTCP::btnGetStatusClick() {
    if (saidNotConnected()) return;
    guarded([this] {
        QStringList devices; // nothing reads them: the log shows the reply
        Client.QueryDevices(devices);
    });
}

bool TFormTCP::saidNotConnected() {
    // Returns true when the request must not be sent, after logging the reason.
    if (Client.IsConnected()) return false;
    Log(QStringLiteral("Keine Verbindung zum Bluetooth Server (zuerst Connect)"));
    return true;
}

void TFormTCP::btnDisconnectClick() {
    // Disconnect and the two server buttons call the client directly, without guarded.
    Client.DisconnectBridge();
}

void TFormTCP::btnStartServerClick() {
    Client.StartBridge();
}

void TFormTCP::btnStoppServerClick() {
    Client.StopBridge();
}
