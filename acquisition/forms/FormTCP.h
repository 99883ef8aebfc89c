#pragma once
// The bridge console: the log of the bridge client and a button for each of its
// operations, on the client of the analyser input that the pump drives in bridge mode.
#include "acquisition/forms/FormVariables.h"
#include "acquisition/link/BridgeClient.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TInputLink;

class TFormTCP : public QDialog {
    Q_OBJECT
public:
    // The log keeps this many lines; in bridge mode it gains ten a second.
    static constexpr int MaxLogLines = 2000;

    // Works the bridge client of `input`, which outlives the console.
    explicit TFormTCP(TInputLink& input, QWidget* parent = nullptr);
    ~TFormTCP() override;

    QPlainTextEdit* Memo1;
    QPushButton* btnconnect;
    QPushButton* btnScan;
    QPushButton* btnGetStatus;
    QPushButton* btnGetData;
    QPushButton* btnDisconnect;
    QPushButton* btnStartServer;
    QPushButton* btnStoppServer;

    // The input's bridge client.
    TBridgeClient& Client;

    void Log(const QString& text);

    void btnconnectClick();
    void btnScanClick();
    void btnGetStatusClick();
    void btnDisconnectClick();
    void btnStartServerClick();
    void btnStoppServerClick();

private:
    TInputLink& FInput;
    // Runs one client operation; a failed connection is shown, not thrown on.
    void guarded(const std::function<void()>& op);
    // Without a connection a request sends nothing; the log says why.
    bool saidNotConnected();
};
