#pragma once
// What the input pump asks of the bridge: the requests of the bridge client, one
// call each. The real client talks TCP to the bridge program; a test drives the
// pump's bridge states with a client of its own. A failed request raises BridgeError.
#include <QString>
#include <QStringList>
#include <stdexcept>

class BridgeError : public std::runtime_error {
public:
    explicit BridgeError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

class BridgeConnection {
public:
    virtual ~BridgeConnection() = default;
    virtual bool IsConnected() const = 0;
    virtual bool ConnectBridge(const QString& host, int port) = 0;
    virtual bool StartScan() = 0;
    virtual bool QueryDevices(QStringList& devices) = 0;
    virtual bool GetData(QString& line) = 0;
    virtual bool SetDevice(QString& label) = 0;
    virtual bool GetSelection() = 0;
    virtual bool DisconnectBridge() = 0;
    virtual bool StartBridge() = 0;
    virtual bool StopBridge() = 0;
};
