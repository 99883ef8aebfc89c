#pragma once
// The bridge's main window: the log, the TCP command server and the one-second timer
// that carries out the clients' scan and open requests and ends the program once a
// client has left. Normally hidden.
//
// Requests, Bluetooth events and the timer all run on the main thread, so the
// request flags, the device lists, `answer` and the log are never used by two at
// once; the device list and its labels are replaced together in one step.
#include "bridge/BleDevice.h"
#include "bridge/CommandServer.h"

#include <optional>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

class QPlainTextEdit;
class CommandConnection;

class TFormMain : public QMainWindow {
public:
    // The log keeps this many lines, the newest.
    static constexpr int LogLines = 5000;

    TFormMain();
    ~TFormMain() override;
    // The create handler allowed (or an error asked for) the window at start.
    bool ShowAtStart() const { return FShowAtStart; }

    void FormCreate();
    void Timer1Timer();
    void CallbackDeviceList(const QList<BleDevicePtr>& devices);
    void addLogging(const QString& text);
    // A log line without time stamp.
    void AddLogLine(const QString& text);
    // Puts the lines still waiting (at most LogLines) into the memo.
    void FlushLog();

    void IdTCPServer1Connect(CommandConnection& connection);
    void IdTCPServer1Disconnect(CommandConnection& connection);
    void IdTCPServer1Exception(CommandConnection& connection, const QString& error);
    void IdTCPServer1Execute(CommandConnection& connection, const QString& request);

    // The reply to one request line (already trimmed), with its effect; none when it
    // was written already.
    std::optional<QString> Reply(const QString& request, CommandConnection* connection);

    QPlainTextEdit* Memo1 = nullptr;
    CommandServer IdTCPServer1;
    QTimer Timer1;
    bool flag_Browse = false;
    int iBrowseTimeout = 0;
    bool flag_open = false;
    int iUsedIndex = -1;
    bool bExit = false;
    // Labels of the last finished scan; none before the first one ends.
    std::optional<QStringList> slDevices;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FShowAtStart = false;
    QStringList FPendingLog;
    QTimer FLogFlush;
};
