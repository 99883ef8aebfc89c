#pragma once
// The bridge console: the log of the bridge client and a button for each of its
// operations. It holds the client that the input pump drives in bridge mode.
#include "acquisition/forms/FormVariables.h"
#include "acquisition/link/BridgeClient.h"

#include <QDialog>

class QPlainTextEdit;
class TInputPump;
class QPushButton;

class TFormTCP : public QDialog {
    Q_OBJECT
public:
    // The log keeps this many lines; in bridge mode it gains ten a second.
    static constexpr int MaxLogLines = 2000;

    explicit TFormTCP(QWidget* parent = nullptr);
    ~TFormTCP() override;

    QPlainTextEdit* Memo1;
    QPushButton* btnconnect;
    QPushButton* btnScan;
    QPushButton* btnGetStatus;
    QPushButton* btnGetData;
    QPushButton* btnDisconnect;
    QPushButton* btnStartServer;
    QPushButton* btnStoppServer;

    TBridgeClient Client;
    // The input pump whose settings name the bridge's address (wired at start).
    const TInputPump* Input = nullptr;

    void Log(const QString& text);

    void btnconnectClick();
    void btnScanClick();
    void btnGetStatusClick();
    void btnDisconnectClick();
    void btnStartServerClick();
    void btnStoppServerClick();

private:
    // Runs one client operation; a failed connection is shown, not thrown on.
    void guarded(const std::function<void()>& op);
    // Without a connection a request sends nothing; the log says why.
    bool saidNotConnected();
};
