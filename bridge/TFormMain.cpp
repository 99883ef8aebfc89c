/*
 * Runs the bridge's main window. Construction sets up the log memo, the TCP server's handlers and
 * two timers, then reads the port and visibility settings from the registry. Each request is
 * trimmed by IdTCPServer1Execute and answered by Reply; a scan or a device choice only sets a flag
 * there, and the one-second Timer1Timer then starts the scan or opens the device through FormBTLE.
 * The same timer ends the program once a client has disconnected. CallbackDeviceList stores each
 * finished scan with its labels, and log lines collect in FPendingLog until they are flushed to
 * the memo in batches.
 */
#include "bridge/TFormMain.h"

#include "bridge/BridgeBox.h"
#include "bridge/BridgeGlobals.h"
#include "bridge/BridgeRegistry.h"
#include "bridge/CommandConnection.h"
#include "bridge/TFormbtle.h"
#include "common/DeviceLabel.h"
#include "common/Helpers.h"
#include "common/LogTime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QPlainTextEdit>
#include <stdexcept>

namespace {
const QString Version = QStringLiteral("1.0,001");

// A whole number or an error, as the run-time library's conversion gives it.
int WholeNumber(const QString& text) {
    // Blanks around the text are ignored; anything else that is not a base-10 integer throws, such
    // as "" or "12a".
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) throw std::runtime_error("'" + text.toStdString() + "' is not a valid integer value");
    return v;
}

QString TrimControls(const QString& s) {
    qsizetype b = 0, e = s.size();
    // Every character with code 32 or below is cut from both ends, so CR, LF and tabs around a
    // request go while inner ones stay.
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

TFormMain::TFormMain() {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Pontoon"));
    resize(428, 383);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The memo keeps at most LogLines blocks and drops the oldest.
    Memo1->setMaximumBlockCount(LogLines);
    setCentralWidget(Memo1);
    IdTCPServer1.setObjectName(QStringLiteral("IdTCPServer1"));
    IdTCPServer1.OnConnect = [this](CommandConnection& c) { IdTCPServer1Connect(c); };
    IdTCPServer1.OnDisconnect = [this](CommandConnection& c) { IdTCPServer1Disconnect(c); };
    IdTCPServer1.OnException = [this](CommandConnection& c, const QString& e) {
        IdTCPServer1Exception(c, e);
    };
    IdTCPServer1.OnExecute = [this](CommandConnection& c, const QString& r) { IdTCPServer1Execute(c, r); };
    FLogFlush.setSingleShot(true);
    FLogFlush.setInterval(100);
    connect(&FLogFlush, &QTimer::timeout, this, [this] { FlushLog(); });
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1.start();
    // An error in the create handler, such as a port setting that WholeNumber rejects, is shown
    // and makes the window visible at start instead of ending construction.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        BridgeBox::ShowError(QString::fromLocal8Bit(e.what()));
        FShowAtStart = true;
    }
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate() {
    iUsedIndex = -1;
    iBrowseTimeout = 0;
    flag_open = false;
    bExit = false;
    Memo1->clear();
    FPendingLog.clear();
    DeviceList.clear();
    addLogging(QStringLiteral("Starte PontoonServer :") + Version);
    const int port = WholeNumber(BridgeRegistry::ReadRegString("HVL", "Pontoon", "Port"));
    // A negative port is replaced by 30000, which is also written back to the registry.
    if (port < 0) {
        BridgeRegistry::WriteRegString("HVL", "Pontoon", "Port", "30000");
        IdTCPServer1.SetPort(30000);
    } else {
        IdTCPServer1.SetPort(port);
    }
    IdTCPServer1.Activate();
    BridgeRegistry::WriteRegString("HVL", "Pontoon", "Version", Version);
    if (BridgeRegistry::ReadRegString("HVL", "Pontoon", "Visible") == u"1")
        FShowAtStart = true;
    else
        BridgeRegistry::WriteRegString("HVL", "Pontoon", "Visible", "0");
}

void TFormMain::Timer1Timer() {
    // The timer is stopped for the tick and restarted at its end, so the next tick comes a second
    // after this one ends.
    Timer1.stop();
    // An error in a tick must not leave the timer off: the bridge would never end.
    try {
        if (bExit) {
            // close runs closeEvent, which quits as well.
            close();
            qApp->quit();
        }
        if (flag_Browse) {
            // The flag is cleared before the call, so a scan that throws is not repeated on every
            // tick.
            flag_Browse = false;
            FormBTLE->BTinit(iBrowseTimeout, [this](const QList<BleDevicePtr>& d) { CallbackDeviceList(d); });
        }
        if (flag_open) {
            flag_open = false;
            // The index is checked again because a later scan may have replaced DeviceList since
            // the request.
            if (iUsedIndex >= 0 && iUsedIndex < DeviceList.size())
                FormBTLE->BTOpen(DeviceList[iUsedIndex], nullptr);
        }
    } catch (const std::exception& e) {
        BridgeBox::ShowError(QString::fromLocal8Bit(e.what()));
    }
    Timer1.start();
}

void TFormMain::CallbackDeviceList(const QList<BleDevicePtr>& devices) {
    QStringList labels;
    for (const BleDevicePtr& d : devices)
        labels.append(DeviceLabel(d->DeviceName()));
    DeviceList = devices;
    slDevices = labels;
    addLogging(QString::number(devices.size()) + QStringLiteral(" Device(s) found"));
    // With exactly one device it is opened at once; with more, a client has to choose one through
    // TCP_CMD_SET_DEVICE.
    if (devices.size() == 1) FormBTLE->BTOpen(devices.first(), nullptr);
}

void TFormMain::addLogging(const QString& text) {
    AddLogLine(FormatLogTime(QDateTime::currentDateTime()) + u' ' + text);
}

void TFormMain::AddLogLine(const QString& text) {
    // A memo append costs more than a request, so lines reach the memo in batches and
    // only while the window is shown; a hidden window gets them when it is shown.
    FPendingLog.append(text);
    // Lines beyond LogLines push out the oldest waiting ones.
    if (FPendingLog.size() > LogLines) FPendingLog.removeFirst();
    // Example: 50 lines within 100 ms start the flush timer once and reach the memo as a single
    // append.
    if (isVisible() && !FLogFlush.isActive()) FLogFlush.start();
}

void TFormMain::FlushLog() {
    // Stopped because showEvent also calls this directly while a flush may be pending.
    FLogFlush.stop();
    if (FPendingLog.isEmpty()) return;
    Memo1->appendPlainText(FPendingLog.join(u'\n'));
    FPendingLog.clear();
}

void TFormMain::IdTCPServer1Connect(CommandConnection&) {
    AddLogLine(QStringLiteral("Connect"));
}

void TFormMain::IdTCPServer1Disconnect(CommandConnection&) {
    AddLogLine(QStringLiteral("Disconnect"));
    // Only flags the exit; the next timer tick closes the window and quits.
    bExit = true;
}

void TFormMain::IdTCPServer1Exception(CommandConnection&, const QString&) {
    AddLogLine(QStringLiteral("Exception"));
}

void TFormMain::IdTCPServer1Execute(CommandConnection& connection, const QString& request) {
    const QString line = TrimControls(request);
    addLogging(QStringLiteral("->:") + line);
    if (const std::optional<QString> reply = Reply(line, &connection)) connection.WriteLn(*reply);
}

std::optional<QString> TFormMain::Reply(const QString& request, CommandConnection* connection) {
    GWType words;
    // Words are split at "|" and runs of it are skipped, so empty fields vanish: "A||B" gives A,
    // then B.
    InitWord(words, request, MakeDelimiters("|"));
    // Upper-casing makes the command names case-insensitive.
    const QString command = GetWord(words).toUpper();
    if (command == u"TCP_CMD_SCAN") {
        // The reply goes out before the time is read: a bad time ends the connection after it.
        if (connection) connection->WriteLn(QStringLiteral("OK"));
        iBrowseTimeout = WholeNumber(GetWord(words));
        flag_Browse = true;
        // Without a connection the OK is returned only after the time has been read without error.
        if (connection) return std::nullopt;
        return QStringLiteral("OK");
    }
    if (command == u"TCP_CMD_GET_STATE") {
        // The list is reported once the MLDP link is ready or when several devices were found.
        // Example: two devices give "2|<label1>|<label2>|"; one device that is not yet ready gives
        // "0|".
        if (FormBTLE->bMldpReady || DeviceList.size() > 1) {
            QString reply = QString::number(DeviceList.size()) + u'|';
            for (qsizetype i = 0; i < DeviceList.size(); ++i)
                reply += (slDevices ? slDevices->value(i) : DeviceLabel(DeviceList[i]->DeviceName())) + u'|';
            return reply;
        }
        return QStringLiteral("0|");
    }
    if (command == u"TCP_CMD_SET_DEVICE") {
        const QString label = GetWord(words);
        // The client names a device by its label; an unknown label, or no finished scan, answers
        // NOK and leaves nothing to open. With duplicate labels the first one wins.
        iUsedIndex = slDevices ? int(slDevices->indexOf(label)) : -1;
        if (iUsedIndex < 0) return QStringLiteral("NOK");
        flag_open = true;
        return QStringLiteral("OK");
    }
    if (command == u"TCP_CMD_GET_SELECTION") {
        if (FormBTLE->bMldpReady) {
            addLogging(QStringLiteral("MLDP Ready"));
            return QStringLiteral("1");
        }
        return QStringLiteral("0");
    }
    // TakeLine gives an empty reply while no complete line is waiting.
    if (command == u"TCP_CMD_GET_DATA") return FormBTLE->TakeLine();
    return QStringLiteral("NOK");
}

void TFormMain::showEvent(QShowEvent* event) {
    // AddLogLine starts no flush while the window is hidden, so the lines collected meanwhile are
    // put in here.
    FlushLog();
    QMainWindow::showEvent(event);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // The window's close ends the program, as the bridge's main form does.
    event->accept();
    qApp->quit();
}
