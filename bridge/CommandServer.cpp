/*
 * Listens on the loopback address and hands each accepted socket to a new CommandConnection that
 * the server parents. FCount rises here and falls when a connection ends.
 */
#include "bridge/CommandServer.h"

#include "bridge/CommandConnection.h"

#include <QTcpSocket>
#include <stdexcept>

CommandServer::CommandServer() {
    connect(&FServer, &QTcpServer::newConnection, this, [this] { accept(); });
}

void CommandServer::Activate() {
    // The range is checked first because a value above 65535 would wrap in the quint16 cast.
    if (FPort < 1 || FPort > 65535)
        throw std::runtime_error("Port " + std::to_string(FPort) + " is not a TCP port (1..65535)");
    if (!FServer.listen(QHostAddress::LocalHost, quint16(FPort)))
        throw std::runtime_error("Could not bind socket on port " + std::to_string(FPort) + ": " +
                                 FServer.errorString().toStdString());
}

void CommandServer::accept() {
    // Drains every pending socket, since one signal can stand for several connections.
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        if (FCount >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++FCount;
        auto* c = new CommandConnection(this, socket);
        if (OnConnect) OnConnect(*c);
    }
}
