#pragma once
// One client connection of the command server: requests are lines ending in LF (one
// CR before it dropped) of at most 16384 bytes, read as 7-bit ASCII; replies are
// written the same way with CR LF.
#include <functional>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;
class CommandServer;

class CommandConnection : public QObject {
public:
    static constexpr int MaxLine = 16384;

    CommandConnection(CommandServer* server, QTcpSocket* socket);
    ~CommandConnection() override;
    void WriteLn(const QString& text);
    // Ends the connection; the disconnect handler runs once, whatever ends it.
    void End();

private:
    void readRequests();
    void fail(const QString& error);

    CommandServer* FServer;
    QPointer<QTcpSocket> FSocket;
    QByteArray FBuffer;
    bool FEnded = false;
};
