// The real pontoon program, driven over its TCP port with the scripted peripheral.
#include <gtest/gtest.h>

#include "tests/support/Pontoon.h"
#include "tests/support/TestUtil.h"

#include <memory>
#include <QTcpServer>
#include <QTcpSocket>
#include <vector>

using testutil::LineClient;
using testutil::PontoonProcess;
using testutil::WaitForState;

namespace {

// A bridge with one client connected.
struct Bridge {
    explicit Bridge(const QByteArray& script) : Program(script) {
        Started = Program.Start() && Client.Connect(Program.Port());
    }
    PontoonProcess Program;
    LineClient Client;
    bool Started = false;
};

} // namespace

TEST(PontoonProcess, OneDeviceIsOpenedByItselfAndListedOnceReady) {
    Bridge b("device VX2400AB gated\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_SELECTION"), "0");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|100"), "OK");
    // Scanned and being opened: not listed until the MLDP link is ready.
    // Its open stays pending until the script completes it (checked in-process too).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_STATE"), "0|");
    b.Program.Script("complete\n");
    EXPECT_TRUE(WaitForState(b.Client, "1|KRVX-2400|"));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_SELECTION"), "1");
    // The device leaves: the link no longer counts as ready.
    b.Program.Script("disconnect\n");
    EXPECT_TRUE(WaitForState(b.Client, "0|"));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_SELECTION"), "0");
}

TEST(PontoonProcess, SetDeviceHitMissAndBeforeAnyScan) {
    Bridge b("device AB1234 mldp\ndevice CD5678 mldp\ndevice AB1234xyz mldp\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRAB-1234|"), "NOK");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|100"), "OK");
    // Several devices are listed at once, before any is open.
    ASSERT_TRUE(WaitForState(b.Client, "3|KRAB-1234|KRCD-5678|KRAB-1234|"));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_SELECTION"), "0");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRXX-0000|"), "NOK");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRCD-5678|"), "OK");
    EXPECT_TRUE(testutil::WaitFor([&] { return b.Client.Ask("TCP_CMD_GET_SELECTION") == "1"; }, 10000));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_STATE"), "3|KRAB-1234|KRCD-5678|KRAB-1234|");
}

TEST(PontoonProcess, DataLinesEndingInCrLfComeOutWholeAndInStep) {
    // Pieces as the module sends them: lines split anywhere, CR LF at the ends.
    Bridge b("device VX2400AB mldp\n"
             "notify CO\\s\\s123\\sppm\\r\n"
             "notify \\nO2\\s\\s20,9\\s%\\r\\nT\n"
             "notify G\\s180,5\\r\\n\n"
             "notify \\xB0C\\r\\n\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|100"), "OK");
    ASSERT_TRUE(WaitForState(b.Client, "1|KRVX-2400|"));
    std::vector<QByteArray> got;
    ASSERT_TRUE(testutil::WaitFor(
        [&] {
            const QByteArray r = b.Client.Ask("TCP_CMD_GET_DATA");
            if (!r.isEmpty()) got.push_back(r);
            return got.size() >= 4;
        },
        10000));
    // The degree sign is outside 7-bit ASCII.
    EXPECT_EQ(got, (std::vector<QByteArray>{"CO  123 ppm", "O2  20,9 %", "TG 180,5", "?C"}));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_DATA"), "");
    // The next line arrives in pieces; nothing is handed out before its CR.
    b.Program.Script("notify CO2\\s\n");
    b.Program.Script("notify 5,1\n");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_DATA"), "");
    b.Program.Script("notify \\r\\n\n");
    EXPECT_TRUE(testutil::WaitFor([&] { return b.Client.Ask("TCP_CMD_GET_DATA") == "CO2 5,1"; }, 10000));
}

TEST(PontoonProcess, CommandsIgnoreCaseAndSurroundingBlanks) {
    Bridge b("");
    ASSERT_TRUE(b.Started);
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"tcp_cmd_get_state", "0|"},        {"  TCP_CMD_GET_DATA  ", ""},
        {"\tTcp_Cmd_Get_Selection\t", "0"}, {"", "NOK"},
        {"TCP_CMD_GET_STATE|extra|", "0|"}, {"TCP_CMD_GETSTATE", "NOK"},
        {"|||TCP_CMD_GET_SELECTION", "0"},  {"TCP_CMD_SET_DEVICE", "NOK"},
        {"TCP_CMD_\xC4_STATE", "NOK"},
    };
    for (const auto& [request, reply] : cases)
        EXPECT_EQ(b.Client.Ask(request), reply) << request.constData();
    // A request ending in LF alone is a request too.
    b.Client.Send("TCP_CMD_GET_STATE\n");
    EXPECT_EQ(b.Client.ReadLine(), "0|");
}

TEST(PontoonProcess, OverlongRequestEndsConnectionAndBridge) {
    Bridge b("");
    ASSERT_TRUE(b.Started);
    // 16384 bytes before the LF, its CR included, are still a request; one more is not.
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_STATE|" + QByteArray(16384 - 19, 'x')), "0|");
    b.Client.Send("TCP_CMD_GET_STATE|" + QByteArray(16384 - 18, 'x') + "\r\n");
    EXPECT_TRUE(b.Client.ReadLine(2000).isNull());
    EXPECT_TRUE(b.Client.WaitClosed());
    EXPECT_TRUE(b.Program.WaitForEnd());
}

TEST(PontoonProcess, OverlongRequestWithoutLineEndEndsConnection) {
    Bridge b("");
    ASSERT_TRUE(b.Started);
    b.Client.Send(QByteArray(20000, 'x'));
    EXPECT_TRUE(b.Client.WaitClosed());
    EXPECT_TRUE(b.Program.WaitForEnd());
}

TEST(PontoonProcess, ScanWithTimeThatIsNoNumberAnswersThenEnds) {
    for (const char* time : {"3s", "", "12.5"}) {
        Bridge b("device VX2400AB mldp\n");
        ASSERT_TRUE(b.Started);
        EXPECT_EQ(b.Client.Ask(QByteArray("TCP_CMD_SCAN|") + time), "OK") << time;
        EXPECT_TRUE(b.Client.WaitClosed()) << time;
        EXPECT_TRUE(b.Program.WaitForEnd()) << time;
        EXPECT_EQ(b.Program.Process().exitCode(), 0);
    }
}

TEST(PontoonProcess, EndsAboutASecondAfterTheClientLeaves) {
    Bridge b("");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_STATE"), "0|");
    b.Client.Close();
    EXPECT_TRUE(b.Program.WaitForEnd(5000));
    EXPECT_EQ(b.Program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b.Program.Process().exitCode(), 0);
}

TEST(PontoonProcess, FifthConnectionIsClosedWithoutEndingTheBridge) {
    Bridge b("device VX2400AB mldp\n");
    ASSERT_TRUE(b.Started);
    std::vector<std::unique_ptr<LineClient>> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(std::make_unique<LineClient>());
        ASSERT_TRUE(more.back()->Connect(b.Program.Port()));
        EXPECT_EQ(more.back()->Ask("TCP_CMD_GET_STATE"), "0|");
    }
    LineClient fifth;
    ASSERT_TRUE(fifth.Connect(b.Program.Port()));
    EXPECT_TRUE(fifth.WaitClosed());
    // Had the fifth run the disconnect handler, the next tick would end the bridge
    // instead of carrying out this scan.
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|50"), "OK");
    EXPECT_TRUE(WaitForState(b.Client, "1|KRVX-2400|"));
    EXPECT_EQ(more[2]->Ask("TCP_CMD_GET_SELECTION"), "1");
    // The first of them to leave ends the bridge for all.
    more[0]->Close();
    EXPECT_TRUE(b.Program.WaitForEnd());
    EXPECT_TRUE(b.Client.WaitClosed());
}

TEST(PontoonProcess, NoRadioSaysSoAndStillEndsAfterTheClientLeaves) {
    Bridge b("radio off\ndevice VX2400AB mldp\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|100"), "OK");
    EXPECT_TRUE(
        testutil::WaitFor([&] { return b.Program.StdErr().contains("Bitte Bluetooth einschalten!"); }));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_STATE"), "0|");
    // The box stays open; the timer goes on.
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|100"), "OK");
    EXPECT_TRUE(
        testutil::WaitFor([&] { return b.Program.StdErr().count("Bitte Bluetooth einschalten!") == 2; }));
    b.Client.Close();
    EXPECT_TRUE(b.Program.WaitForEnd(5000));
}

TEST(PontoonProcess, DeviceFailuresLeaveTheLinkNotReady) {
    Bridge b("discovery fail\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|100"), "OK");
    EXPECT_TRUE(testutil::WaitFor([&] {
        return b.Program.StdErr().contains("BrowseDevices.StartDiscovery konnte nicht gestartet werden");
    }));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_STATE"), "0|");
}

TEST(PontoonProcess, UnreachableDeviceNeverBecomesReady) {
    Bridge b("device AB1234 unreachable\ndevice CD5678 plain\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|50"), "OK");
    ASSERT_TRUE(WaitForState(b.Client, "2|KRAB-1234|KRCD-5678|"));
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRAB-1234"), "OK");
    // A device without MLDP still makes the link ready; the unreachable one never did.
    EXPECT_EQ(b.Client.Ask("TCP_CMD_GET_SELECTION"), "0");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRCD-5678"), "OK");
    EXPECT_TRUE(testutil::WaitFor([&] { return b.Client.Ask("TCP_CMD_GET_SELECTION") == "1"; }, 10000));
}

TEST(PontoonProcess, MissingOrNegativePortBecomes30000) {
    for (const QByteArray& registry : {QByteArray(), QByteArray("[General]\nPort=-5\n")}) {
        PontoonProcess p("", registry);
        ASSERT_TRUE(p.Start(false));
        ASSERT_TRUE(testutil::WaitFor([&] { return p.Registry().contains("Port=30000"); }, 10000))
            << p.Registry().constData();
        // Port 30000 may be taken on a shared machine; then the start-up stops at the
        // error box, before Version and Visible.
        if (testutil::WaitFor([&] { return p.Registry().contains("Visible"); }, 3000)) {
            EXPECT_TRUE(p.Registry().contains("Version=\"1.0,001\"")) << p.Registry().constData();
            EXPECT_TRUE(p.Registry().contains("Visible=0")) << p.Registry().constData();
        } else {
            EXPECT_TRUE(p.StdErr().contains("Could not bind socket on port 30000"));
        }
    }
}

TEST(PontoonProcess, PortValues) {
    struct Case {
        QByteArray Port;
        bool Listens;
        QByteArray Stored;
    };
    const int free = testutil::FreePort();
    const std::vector<Case> cases = {
        {QByteArray::number(free), true, "Port=" + QByteArray::number(free)},
        {"abc", false, "Port=abc"},
        {"0", false, "Port=0"},
        {"70000", false, "Port=70000"},
    };
    for (const Case& c : cases) {
        PontoonProcess p("", "[General]\nPort=" + c.Port + "\nVisible=1\n");
        ASSERT_TRUE(p.Start(false));
        if (c.Listens) {
            ASSERT_TRUE(testutil::WaitFor([&] { return p.Registry().contains("Version"); }, 10000));
            LineClient client;
            ASSERT_TRUE(client.Connect(free));
            EXPECT_EQ(client.Ask("TCP_CMD_GET_STATE"), "0|");
        } else {
            // The error box; the remaining start-up steps are skipped.
            ASSERT_TRUE(testutil::WaitFor([&] { return !p.StdErr().isEmpty(); }, 10000))
                << c.Port.constData();
            EXPECT_FALSE(p.Registry().contains("Version")) << c.Port.constData();
        }
        const QByteArray reg = p.Registry();
        EXPECT_TRUE(reg.contains(c.Stored)) << reg.constData();
        EXPECT_TRUE(reg.contains("Visible=1")) << reg.constData();
    }
}

TEST(PontoonProcess, PortInUseGivesTheErrorBox) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    PontoonProcess p("", "[General]\nPort=" + QByteArray::number(taken.serverPort()) + "\n");
    ASSERT_TRUE(p.Start(false));
    EXPECT_TRUE(testutil::WaitFor([&] { return p.StdErr().contains("Could not bind socket"); }, 10000));
    EXPECT_FALSE(p.Registry().contains("Version"));
}

TEST(PontoonProcess, NamesOutsideAsciiReachTheClientWithQuestionMarks) {
    Bridge b("device M\xC3\xBC"
             "1234 unreachable\ndevice AB5678 unreachable\n");
    ASSERT_TRUE(b.Started);
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SCAN|50"), "OK");
    ASSERT_TRUE(WaitForState(b.Client, "2|KRM?-1234|KRAB-5678|"));
    // The label as the client received it is not the device's label.
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRM?-1234|"), "NOK");
    EXPECT_EQ(b.Client.Ask("TCP_CMD_SET_DEVICE|KRM\xC3\xBC-1234|"), "NOK");
}
