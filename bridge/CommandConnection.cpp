/*
 * Handles one client. Bytes from the socket collect in a buffer, are cut into lines and are passed
 * to the server's OnExecute, and replies go out through WriteLn. End is the one exit for a
 * disconnect, a too-long line or a handler exception: it lowers the server's count, runs
 * OnDisconnect and deletes the object later.
 */
#include "bridge/CommandConnection.h"

#include "bridge/CommandServer.h"

#include <exception>
#include <QTcpSocket>

CommandConnection::CommandConnection(CommandServer* server, QTcpSocket* socket)
    : QObject(server), FServer(server), FSocket(socket) {
    // The connection owns the socket, so both go when it is deleted.
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this] { readRequests(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { End(); });
    // Bytes that came with the connection.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this, [this] { readRequests(); }, Qt::QueuedConnection);
}

CommandConnection::~CommandConnection() = default;

void CommandConnection::WriteLn(const QString& text) {
    if (FEnded || !FSocket) return;
    QByteArray out;
    out.reserve(text.size() + 2);
    for (QChar c : text)
        out.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    out.append("\r\n");
    FSocket->write(out);
    // Out now rather than at the next pass of the event loop: the client waits for it.
    FSocket->flush();
}

void CommandConnection::End() {
    if (FEnded) return;
    FEnded = true;
    FServer->ended();
    if (FServer->OnDisconnect) FServer->OnDisconnect(*this);
    if (FSocket) {
        // Cutting the socket's signals keeps a late readyRead or disconnected from reaching this
        // object, which is about to be deleted.
        FSocket->disconnect(this);
        // A reply already written (the "OK" of a scan whose time is bad) still goes out.
        FSocket->flush();
        FSocket->disconnectFromHost();
    }
    deleteLater();
}

void CommandConnection::fail(const QString& error) {
    if (FEnded) return;
    if (FServer->OnException) FServer->OnException(*this, error);
    End();
}

void CommandConnection::readRequests() {
    if (FEnded || !FSocket) return;
    FBuffer.append(FSocket->readAll());
    // The loop checks FEnded because a handler may end this connection.
    while (!FEnded) {
        const qsizetype lf = FBuffer.indexOf('\n');
        // Without an LF, more than MaxLine buffered bytes is too long; with one, a line of exactly
        // MaxLine bytes before it is still accepted.
        if (lf < 0 ? FBuffer.size() > MaxLine : lf > MaxLine) {
            fail(QStringLiteral("request longer than %1 bytes").arg(MaxLine));
            return;
        }
        if (lf < 0) return;
        QByteArray raw = FBuffer.left(lf);
        FBuffer.remove(0, lf + 1);
        if (raw.endsWith('\r')) raw.chop(1);
        QString line;
        line.reserve(raw.size());
        for (char b : raw)
            line.append(static_cast<unsigned char>(b) < 128 ? QChar(b) : QChar(u'?'));
        try {
            if (FServer->OnExecute) FServer->OnExecute(*this, line);
        } catch (const std::exception& e) {
            fail(QString::fromLocal8Bit(e.what()));
        }
    }
}
