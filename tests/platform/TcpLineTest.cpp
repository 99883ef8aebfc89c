// The blocking TCP line against peers on the loopback (the kernel completes a connect
// to a listening socket by itself, so the test's own thread plays the peer), and its
// name lookups against a name server of the test's own.
#include "platform/TcpLine.h"

#include "tests/support/Loopback.h"
#include "tests/support/OwnNameServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <QElapsedTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 and the peer ends it accepts.
class Listener {
public:
    Listener() { FFd = testutil::ListenOnLoopback(FPort); }
    ~Listener() {
        Close();
        if (FPeer >= 0) ::close(FPeer);
    }
    quint16 Port() const { return FPort; }
    int Accept() { return FPeer = ::accept(FFd, nullptr, nullptr); }
    void Close() {
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
    }
    void SendFromPeer(const QByteArray& bytes) {
        ASSERT_EQ(::send(FPeer, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }
    // Ends the peer's side; with `reset` at once (RST) instead of in order.
    void ClosePeer(bool reset) {
        if (reset) {
            const linger now{1, 0};
            ::setsockopt(FPeer, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(FPeer);
        FPeer = -1;
    }
    QByteArray ReceivedByPeer(qsizetype want) {
        QByteArray got;
        char buffer[256];
        while (got.size() < want) {
            const ssize_t n = ::recv(FPeer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, n);
        }
        return got;
    }

private:
    int FFd = -1;
    int FPeer = -1;
    quint16 FPort = 0;
};

const QString TimedOut = QStringLiteral("Network operation timed out");
const QString RemoteClosed = QStringLiteral("The remote host closed the connection");

TEST(TcpLine, ClosedPortIsRefusedWithoutWaitingForTheLimit) {
    quint16 port = 0;
    {
        Listener gone;
        port = gone.Port();
    }
    TcpLine line;
    EXPECT_FALSE(line.Connect(QStringLiteral("127.0.0.1"), port, 60000));
    EXPECT_EQ(line.LastError(), TcpLine::Error::Refused);
    EXPECT_EQ(line.ErrorString(), "Connection refused");
    EXPECT_FALSE(line.IsConnected());
}

TEST(TcpLine, WaitsWithinItsLimitsAndAppendsWhatArrives) {
    Listener listener;
    TcpLine line;
    ASSERT_TRUE(line.Connect(QStringLiteral("127.0.0.1"), listener.Port(), 5000));
    ASSERT_GE(listener.Accept(), 0);

    // A peer that never answers: the limit ends the wait, the connection stays.
    QByteArray buffer = "x";
    EXPECT_FALSE(line.Receive(buffer, 100));
    EXPECT_EQ(line.LastError(), TcpLine::Error::TimedOut);
    EXPECT_EQ(line.ErrorString(), TimedOut);
    EXPECT_TRUE(line.IsConnected());
    EXPECT_EQ(buffer, "x");

    // A line in two parts comes behind what was there.
    listener.SendFromPeer("ab");
    ASSERT_TRUE(line.Receive(buffer, 5000));
    listener.SendFromPeer("c\r\n");
    while (!buffer.endsWith('\n') && line.Receive(buffer, 5000)) {
    }
    EXPECT_EQ(buffer, "xabc\r\n");

    ASSERT_TRUE(line.Send("TCP_CMD_GET_DATA\r\n", 5000));
    EXPECT_EQ(listener.ReceivedByPeer(18), "TCP_CMD_GET_DATA\r\n");

    // A peer that reads nothing: the send gives up at its limit and ends the connection.
    EXPECT_FALSE(line.Send(QByteArray(64 * 1024 * 1024, 'y'), 200));
    EXPECT_EQ(line.LastError(), TcpLine::Error::TimedOut);
    EXPECT_EQ(line.ErrorString(), TimedOut);
    EXPECT_FALSE(line.IsConnected());
}

TEST(TcpLine, PeerThatClosesOrResetsEndsTheConnection) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed in order");
        Listener listener;
        TcpLine line;
        ASSERT_TRUE(line.Connect(QStringLiteral("127.0.0.1"), listener.Port(), 5000));
        ASSERT_GE(listener.Accept(), 0);
        if (!reset) listener.SendFromPeer("last\r\n");
        listener.ClosePeer(reset);
        QByteArray buffer;
        while (line.Receive(buffer, 5000)) {
        }
        if (!reset) {
            EXPECT_EQ(buffer, "last\r\n"); // what came before the end still counts
        }
        EXPECT_EQ(line.LastError(), TcpLine::Error::Closed);
        EXPECT_EQ(line.ErrorString(), RemoteClosed);
        EXPECT_FALSE(line.IsConnected());
        // Later calls tell the same failure, and send nothing (no SIGPIPE either).
        EXPECT_FALSE(line.Send("TCP_CMD_GET_DATA\r\n", 1000));
        EXPECT_FALSE(line.Receive(buffer, 1000));
        EXPECT_EQ(line.ErrorString(), RemoteClosed);
    }
}

TEST(TcpLineLookup, NameWithoutAddressIsNotFound) {
    if (!testutil::InOwnNameServerNamespace()) return testutil::RerunWithOwnNameServer();
    testutil::OwnNameServer server(testutil::OwnNameServer::Mode::NoSuchName);
    if (!server.Ready()) GTEST_SKIP() << "not run: no name server of the test's own";
    TcpLine line;
    EXPECT_FALSE(line.Connect(QStringLiteral("kovin-bridge.example"), 30000, 60000));
    EXPECT_EQ(line.LastError(), TcpLine::Error::HostNotFound);
    EXPECT_EQ(line.ErrorString(), "Host not found");
}

TEST(TcpLineLookup, NameServerThatNeverAnswersIsGivenUpAtTheLimit) {
    if (!testutil::InOwnNameServerNamespace()) return testutil::RerunWithOwnNameServer();
    testutil::OwnNameServer server(testutil::OwnNameServer::Mode::Silent);
    if (!server.Ready()) GTEST_SKIP() << "not run: no name server of the test's own";
    TcpLine line;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(line.Connect(QStringLiteral("kovin-bridge.example"), 30000, 300));
    // The resolver itself would wait 30 s.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(line.LastError(), TcpLine::Error::TimedOut);
    EXPECT_EQ(line.ErrorString(), TimedOut);
    // The lookup given up does not hold the next connect.
    Listener listener;
    EXPECT_TRUE(line.Connect(QStringLiteral("127.0.0.1"), listener.Port(), 5000));
}

} // namespace
