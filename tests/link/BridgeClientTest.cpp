// The bridge client against a scripted peer on the loopback (a thread of its own, so
// the client's blocking waits meet a peer that answers meanwhile).
#include "acquisition/link/BridgeClient.h"

#include "tests/support/Loopback.h"
#include "tests/support/OwnNameServer.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <QElapsedTimer>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Accepts one connection and answers each request line (up to LF) with reply(line);
// a null reply leaves the request unanswered, "CLOSE" closes the connection.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::function<QByteArray(const QByteArray&)> reply) : FReply(std::move(reply)) {
        FListen = testutil::ListenOnLoopback(FPort, 1);
        FThread = std::thread([this] { serve(); });
    }
    // Shutting down and closing the listener makes a blocked accept return below zero, and
    // shutting down FConn makes a blocked recv return 0, so serve returns and join cannot hang.
    // FConn is closed only after join, so serve never works on a closed descriptor. FConn is
    // atomic because serve writes it while this thread reads it.
    ~ScriptedPeer() {
        FStop = true;
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
        if (FConn >= 0) ::shutdown(FConn, SHUT_RDWR);
        FThread.join();
        if (FConn >= 0) ::close(FConn);
    }
    int Port() const { return FPort; }
    // Every byte the client sent.
    QByteArray Received() {
        std::lock_guard<std::mutex> l(FMutex);
        return FReceived;
    }

private:
    // Serves exactly one connection. Bytes collect in pending and are cut at each LF, so a request
    // split over several recv calls still yields whole lines. For example, "TCP_CMD_GET_STATE\r\n"
    // reaches FReply as "TCP_CMD_GET_STATE".
    void serve() {
        const int c = ::accept(FListen, nullptr, nullptr);
        if (c < 0) return;
        FConn = c;
        QByteArray pending;
        char buf[4096];
        while (!FStop) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // Zero means the client closed or the destructor shut the socket down; FConn stays set
            // for the destructor to close.
            if (n <= 0) return;
            {
                std::lock_guard<std::mutex> l(FMutex);
                // Received() reads FReceived from the test thread, hence the lock.
                FReceived.append(buf, n);
            }
            pending.append(buf, n);
            qsizetype lf;
            while ((lf = pending.indexOf('\n')) >= 0) {
                // Only a CR directly before the LF is dropped; any earlier CR stays in the line.
                const QByteArray line = pending.left(lf).chopped(pending.left(lf).endsWith('\r') ? 1 : 0);
                pending.remove(0, lf + 1);
                const QByteArray r = FReply(line);
                if (r == "CLOSE") {
                    ::shutdown(c, SHUT_RDWR);
                    return;
                }
                // MSG_NOSIGNAL keeps a send to a client that has already closed from raising
                // SIGPIPE in the test process.
                if (!r.isNull()) ::send(c, r.constData(), r.size(), MSG_NOSIGNAL);
            }
        }
    }

    std::function<QByteArray(const QByteArray&)> FReply;
    int FListen = -1;
    std::atomic<int> FConn{-1};
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    QByteArray FReceived;
    std::thread FThread;
};

// Log collects every line the client reports, so tests can check the order of requests and
// replies.
struct Client : ::testing::Test {
    TBridgeClient client;
    QStringList log;
    void SetUp() override {
        client.Log = [this](const QString& t) { log << t; };
    }
};

TEST_F(Client, RequestsAndTheirReplies) {
    QByteArray nextReply;
    // The peer ignores the request and answers with whatever nextReply holds, captured by
    // reference, so each step sets its reply before making its call.
    ScriptedPeer peer([&](const QByteArray&) { return nextReply; });
    ASSERT_TRUE(client.ConnectBridge("localhost", peer.Port()));
    EXPECT_TRUE(client.IsConnected());

    struct DeviceCase {
        QByteArray Reply;
        QStringList Devices;
        bool Result;
    };
    // QueryDevices appends to the caller's list, hence "kept" first. A zero count or an empty line
    // returns false and adds nothing. Each call first sends TCP_CMD_GET_STATE.
    const DeviceCase devices[] = {
        {"0|\r\n", {}, false},
        {"2|KRVX-2400|KRVX-2401|\r\n", {"KRVX-2400", "KRVX-2401"}, true},
        {"\r\n", {}, false},
    };
    for (const DeviceCase& c : devices) {
        SCOPED_TRACE(c.Reply.toStdString());
        nextReply = c.Reply;
        QStringList list{"kept"};
        EXPECT_EQ(client.QueryDevices(list), c.Result);
        EXPECT_EQ(list, QStringList{"kept"} + c.Devices);
    }

    // Only "1" counts as a ready selection; "0" and a bare LF do not.
    for (const auto& [reply, ready] :
         {std::pair<QByteArray, bool>{"1\r\n", true}, {"0\r\n", false}, {"\n", false}}) {
        nextReply = reply;
        EXPECT_EQ(client.GetSelection(), ready) << reply.toStdString();
    }

    nextReply = "NOK\r\n";
    // StartScan sends TCP_CMD_SCAN|3000 and returns true even on "NOK".
    EXPECT_TRUE(client.StartScan()); // the answer makes no difference
    // SetDevice sends the label as Latin-1 ("Ger\xE4t") and then overwrites the caller's label
    // with the reply text.
    QString label = QString::fromUtf8("Gerät");
    nextReply = "OK\r\n";
    EXPECT_TRUE(client.SetDevice(label));
    EXPECT_EQ(label, "OK");

    // The reply to GET_DATA is the line as it came, 8-bit, one CR dropped before the LF.
    QString line = "old";
    // An empty reply line still counts as data: true, and line becomes empty.
    nextReply = "";
    nextReply.append("\r\n");
    EXPECT_TRUE(client.GetData(line));
    EXPECT_EQ(line, "");
    // The literal is split so that "C" is not read as part of the \xB0 hex escape. The reply is
    // decoded as Latin-1 (0xB0 becomes °), and the second CR survives because only the one before
    // the LF is dropped.
    nextReply = "O2 \xB0"
                "C\r\r\n";
    EXPECT_TRUE(client.GetData(line));
    EXPECT_EQ(line, QString::fromUtf8("O2 °C\r"));

    // The peer records on its own thread, so the test waits until both GET_DATA requests have
    // arrived.
    ASSERT_TRUE(testutil::WaitFor(
        [&] { return peer.Received().endsWith("TCP_CMD_GET_DATA\r\nTCP_CMD_GET_DATA\r\n"); }));
    const QByteArray sent = peer.Received();
    EXPECT_TRUE(sent.startsWith("TCP_CMD_GET_STATE\r\n"));
    // Requests end in CRLF, fields are joined with '|', and SET_DEVICE also ends with a '|'.
    EXPECT_TRUE(
        sent.contains("TCP_CMD_GET_SELECTION\r\nTCP_CMD_SCAN|3000\r\nTCP_CMD_SET_DEVICE|Ger\xE4t|\r\n"));

    // Each request is logged, and each reply except the data lines.
    EXPECT_EQ(log.first(), "Connected");
    EXPECT_EQ(log.mid(1, 2), (QStringList{"-> TCP_CMD_GET_STATE", "0|"}));
    EXPECT_TRUE(log.contains(QString::fromUtf8("-> TCP_CMD_SET_DEVICE|Gerät|")));
    // Data replies are not logged, so the last two entries are the two GET_DATA requests.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"-> TCP_CMD_GET_DATA", "-> TCP_CMD_GET_DATA"}));

    // A second connect keeps the open connection.
    EXPECT_FALSE(client.ConnectBridge("localhost", peer.Port()));
    nextReply = "1\r\n";
    EXPECT_TRUE(client.GetSelection());
}

// With no connection, every request returns false, leaves its output argument as it was and logs
// nothing. DisconnectBridge still returns true.
TEST_F(Client, WithoutConnectionNothingIsSent) {
    QStringList list{"kept"};
    QString line = "kept", label = "kept";
    EXPECT_FALSE(client.StartScan());
    EXPECT_FALSE(client.QueryDevices(list));
    EXPECT_FALSE(client.GetData(line));
    EXPECT_FALSE(client.SetDevice(label));
    EXPECT_FALSE(client.GetSelection());
    EXPECT_EQ(list, QStringList{"kept"});
    EXPECT_EQ(line, "kept");
    EXPECT_EQ(label, "kept");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(client.DisconnectBridge());
    EXPECT_FALSE(client.IsConnected());
}

// Each case gets a fresh peer, but the same client reconnects. After the throw, a further GetData
// returns false instead of throwing again.
TEST_F(Client, FailuresRaiseAndLeaveTheClientDisconnected) {
    struct Case {
        const char* What;
        std::function<QByteArray(const QByteArray&)> Reply;
    };
    const Case cases[] = {
        {"a peer that never answers", [](const QByteArray&) { return QByteArray(); }},
        {"a peer that closes", [](const QByteArray&) { return QByteArray("CLOSE"); }},
        {"a reply beyond 16384 bytes", [](const QByteArray&) { return QByteArray(16385, 'x') + "\r\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScriptedPeer peer(c.Reply);
        ASSERT_TRUE(client.ConnectBridge("127.0.0.1", peer.Port()));
        QString line;
        EXPECT_THROW(client.GetData(line), BridgeError);
        EXPECT_FALSE(client.IsConnected());
        EXPECT_FALSE(client.GetData(line)); // and nothing more goes out
    }
    // The longest allowed reply still arrives whole.
    ScriptedPeer peer([](const QByteArray&) { return QByteArray(16384, 'y') + "\r\n"; });
    ASSERT_TRUE(client.ConnectBridge("localhost", peer.Port()));
    QString line;
    ASSERT_TRUE(client.GetData(line));
    EXPECT_EQ(line.size(), 16384);
}

TEST_F(Client, DeviceCountBoundsTheListAndMissingLabelsAreEmpty) {
    // hundred is "100|KRVX-0|…|KRVX-99|". hundred.mid(4) drops "100|", so the 101 case lists only
    // 100 labels plus KRVX-X.
    QByteArray hundred = "100|";
    QStringList hundredLabels;
    for (int i = 0; i < 100; ++i) {
        hundred += "KRVX-" + QByteArray::number(i) + "|";
        hundredLabels << QStringLiteral("KRVX-%1").arg(i);
    }
    struct Case {
        QByteArray Reply;
        bool Broken;
        QStringList Devices;
    };
    // Counts above 100 throw and leave the list empty. "2|A||B|" shows that empty fields are
    // skipped rather than counted. A negative or non-numeric count yields no devices and no error.
    const Case cases[] = {
        // Beyond any bridge's list: refused before anything is taken.
        {"2147483647|", true, {}},
        {"100000|", true, {}},
        {"101|" + hundred.mid(4) + "KRVX-X|", true, {}},
        // Below the bound, labels the reply lacks are empty.
        {"3|KRVX-2400|", false, {"KRVX-2400", "", ""}},
        {"2|A||B|", false, {"A", "B"}},
        {hundred, false, hundredLabels},
        {"-5|KRVX-2400|", false, {}},
        {"x|KRVX-2400|", false, {}},
    };
    for (const Case& c : cases) {
        // Only 40 bytes are traced, which keeps the hundred-label reply readable.
        SCOPED_TRACE(c.Reply.left(40).toStdString());
        QStringList devices;
        if (c.Broken) {
            EXPECT_THROW(TBridgeClient::ParseDevices(QString::fromLatin1(c.Reply), devices), BridgeError);
        } else {
            EXPECT_NO_THROW(TBridgeClient::ParseDevices(QString::fromLatin1(c.Reply), devices));
        }
        EXPECT_EQ(devices, c.Devices);
    }
    // Through the connection: one error, the client disconnected, the list untouched.
    ScriptedPeer peer([](const QByteArray&) { return QByteArray("2147483647|\r\n"); });
    ASSERT_TRUE(client.ConnectBridge("localhost", peer.Port()));
    QStringList list{"kept"};
    EXPECT_THROW(client.QueryDevices(list), BridgeError);
    EXPECT_EQ(list, QStringList{"kept"});
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(Client, RefusedConnectRaises) {
    int port = 0;
    {
        // The peer is destroyed at once, so nothing listens on its port and the connect is
        // refused.
        ScriptedPeer closed([](const QByteArray&) { return QByteArray(); });
        port = closed.Port();
    }
    EXPECT_THROW(client.ConnectBridge("localhost", port), BridgeError);
    EXPECT_FALSE(client.IsConnected());
    // "Connected" is logged only after a connect that succeeds.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Client, FailuresTellTheUserWhatHappened) {
    int closedPort = 0;
    {
        ScriptedPeer closed([](const QByteArray&) { return QByteArray(); });
        closedPort = closed.Port();
    }
    try {
        client.ConnectBridge("localhost", closedPort);
        ADD_FAILURE() << "connected to a closed port";
    } catch (const BridgeError& e) {
        // The message holds host:port and the system's reason in parentheses.
        EXPECT_EQ(e.Message,
                  QString("Keine Verbindung zum Bluetooth Server localhost:%1 (Connection refused)")
                      .arg(closedPort));
    }

    struct Case {
        const char* Reply;
        const char* Message;
    };
    const Case cases[] = {
        {nullptr, "Bluetooth Server: keine Antwort in 2 s"},
        {"CLOSE", "Bluetooth Server: Verbindung beendet (The remote host closed the connection)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        // Capturing c by reference is fine because the peer, and with it the lambda, ends within
        // the same loop iteration.
        ScriptedPeer peer([&c](const QByteArray&) { return c.Reply ? QByteArray(c.Reply) : QByteArray(); });
        ASSERT_TRUE(client.ConnectBridge("127.0.0.1", peer.Port()));
        QString line;
        try {
            client.GetData(line);
            ADD_FAILURE() << "no error";
        } catch (const BridgeError& e) {
            EXPECT_EQ(e.Message, c.Message);
        }
    }
}

TEST_F(Client, HostLookupThatHangsKeepsTheConnectLimit) {
    // The test reruns itself where a name server of its own answers lookups. The Silent server
    // never replies, so only the client's 2 s limit ends the lookup.
    if (!testutil::InOwnNameServerNamespace()) return testutil::RerunWithOwnNameServer();
    testutil::OwnNameServer server(testutil::OwnNameServer::Mode::Silent);
    if (!server.Ready()) GTEST_SKIP() << "not run: no name server of the test's own";
    QElapsedTimer clock;
    clock.start();
    try {
        client.ConnectBridge("kovin-bridge.example", 30000);
        ADD_FAILURE() << "connected without an address";
    } catch (const BridgeError& e) {
        EXPECT_EQ(e.Message,
                  "Keine Verbindung zum Bluetooth Server kovin-bridge.example:30000 (keine Antwort in 2 s)");
    }
    // The name server's own time-out is 30 s.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(client.IsConnected());
}

} // namespace
