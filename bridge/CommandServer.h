#pragma once
// The bridge's TCP command server. It has no authentication, so it listens on the
// loopback address only. At most four clients at once; a further one is closed at
// once, without the connect and disconnect handlers.
#include <functional>
#include <QObject>
#include <QString>
#include <QTcpServer>

class CommandConnection;

class CommandServer : public QObject {
public:
    static constexpr int MaxConnections = 4;

    CommandServer();
    void SetPort(int port) { FPort = port; }
    int Port() const { return FPort; }
    // Starts listening; throws std::runtime_error when the port is not usable.
    void Activate();
    bool Active() const { return FServer.isListening(); }
    int Connections() const { return FCount; }

    std::function<void(CommandConnection&)> OnConnect;
    std::function<void(CommandConnection&)> OnDisconnect;
    std::function<void(CommandConnection&, const QString& error)> OnException;
    // One request line; the handler writes its reply. An exception ends the connection.
    std::function<void(CommandConnection&, const QString& request)> OnExecute;

private:
    friend class CommandConnection;
    void accept();
    void ended() { --FCount; }

    QTcpServer FServer;
    int FPort = 0;
    int FCount = 0;
};
