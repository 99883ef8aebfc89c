#pragma once
// One blocking TCP connection for a client that sends a request and waits for its
// answer, without an event loop and without Qt Network (whose libraries cost the
// program's start). Every wait has a time limit, a host name lookup included. The error
// texts are the ones users know from Qt's sockets for the common failures.
#include <QByteArray>
#include <QString>

class TcpLine {
public:
    enum class Error { None, TimedOut, Refused, HostNotFound, Closed, Other };

    TcpLine() = default;
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // Connects to a numeric address or to a host name, looked up within the same limit.
    bool Connect(const QString& host, quint16 port, int limitMs);
    // Sends all bytes. A failure ends the connection: the peer may have half a request.
    bool Send(const QByteArray& bytes, int limitMs);
    // Waits for data and appends what has arrived to `into`. A time-out keeps the
    // connection; a closed or broken one ends it (bytes that came before still count).
    bool Receive(QByteArray& into, int limitMs);
    // Closes at once, whatever is unsent or unread.
    void Abort();

    bool IsConnected() const { return FFd >= 0; }
    // The last failure (a later success keeps it, as Qt's sockets do).
    Error LastError() const { return FError; }
    QString ErrorString() const;

    // The most bytes one Receive takes, so that a flooding peer cannot hold it.
    static constexpr int ReceiveChunkBytes = 65536;

private:
    void close();
    bool fail(Error error, const QString& text);
    bool failErrno(int err);
    bool notConnected();

    int FFd = -1;
    Error FError = Error::None;
    QString FErrorText;
};
