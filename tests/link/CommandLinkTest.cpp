// The command/response link on a socat pty pair, with the analyser's end played
// byte by byte: what goes out, how reply lines are cut, time-outs, aborts, and the
// GPIO pulse as the chip sees it.
#include "acquisition/link/CommandLink.h"
#include "platform/RecordingCp210xGpio.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <ctime>

using testutil::PtyPair;
using testutil::RawEnd;

namespace {

constexpr int Com = 7;

struct LinkFixture : ::testing::Test {
    PtyPair pty;
    std::unique_ptr<RawEnd> far;
    TFormRs232Lib link;
    void SetUp() override {
        ASSERT_TRUE(pty.Start());
        qputenv("KOVIN_COMPORT_TABLE", pty.WriteTable(Com).toLocal8Bit());
        far = std::make_unique<RawEnd>(pty.Far());
        ASSERT_TRUE(far->IsOpen());
        link.Silent = true;
    }
    void TearDown() override { qunsetenv("KOVIN_COMPORT_TABLE"); }
    void Open() {
        ASSERT_TRUE(link.OpenLink(Com, 115200, "BLE"));
        ASSERT_EQ(link.GetState(), TFormRs232Lib::StateReady);
    }
    // The reply arrives completely before the wait starts, so the test does not race it.
    void Queue(const QByteArray& bytes) {
        far->Send(bytes);
        ASSERT_TRUE(testutil::WaitFor([&] { return link.Serial->InQueueCount() >= bytes.size(); }));
    }
};

double CpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

TEST_F(LinkFixture, OpenFailuresGiveStateEightAndTheirText) {
    struct Case {
        int Port;
        QString Text;
    };
    const Case cases[] = {
        {0, "Gerät nicht gefunden! Interface:BLE  Com:0"},
        {-1, "Gerät nicht gefunden! Interface:BLE  Com:-1"},
        {12, "Gerät nicht gefunden! Interface:BLE  Com:12"}, // no device behind COM12
    };
    for (const Case& c : cases) {
        TFormRs232Lib l;
        QStringList shown;
        l.ShowErrorBox = [&](const QString& t) { shown << t; };
        EXPECT_FALSE(l.OpenLink(c.Port, 115200, "BLE")) << c.Port;
        EXPECT_EQ(l.GetState(), TFormRs232Lib::StateOpenFailed);
        EXPECT_EQ(shown, QStringList{c.Text});
        // A command after a failed open opens no other port (COM1 is not tried).
        l.SetState(TFormRs232Lib::StateReady);
        l.SendCommand("V");
        EXPECT_EQ(l.GetState(), TFormRs232Lib::StateError);
        EXPECT_FALSE(l.Serial->Active());
        EXPECT_EQ(l.Serial->Port(), c.Port);
    }
    // Silent: the text is kept, nothing is shown.
    QStringList shown;
    link.ShowErrorBox = [&](const QString& t) { shown << t; };
    EXPECT_FALSE(link.OpenLink(0, 115200, ""));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(link.LastError, "Gerät nicht gefunden! Interface:  Com:0");
}

TEST_F(LinkFixture, CommandsGoOutWithCrOnlyFromIdleOrReady) {
    Open();
    link.SendCommand("SR,9A000000");
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateCommandSent);
    EXPECT_EQ(far->ReceiveUntil("\r"), "SR,9A000000\r");
    link.SendCommand("X"); // a reply is awaited: dropped
    link.SetState(TFormRs232Lib::StateReady);
    link.SendCommand("");
    EXPECT_EQ(far->ReceiveUntil("\r"), "\r");
    // A closed link opens its port again for the next command.
    link.CloseLink();
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateIdle);
    EXPECT_FALSE(link.Serial->Active());
    link.SendCommand("V");
    EXPECT_TRUE(link.Serial->Active());
    EXPECT_EQ(far->ReceiveUntil("V\r"), "V\r");
}

TEST_F(LinkFixture, ReplyLinesEndAtCrAndTheRestWaits) {
    Open();
    link.SendCommand("SF,2");
    Queue("AOK\r\nCMD\r");
    QString line;
    EXPECT_TRUE(link.WaitForLine(line));
    EXPECT_EQ(line, "AOK");
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateReplyComplete);
    // The next read without a new command goes on from the queued LF.
    link.SetState(TFormRs232Lib::StateCommandSent);
    link.RxBuffer.clear();
    link.ReceiveLine(line);
    EXPECT_EQ(line, "\nCMD");
    // Nothing queued after a complete line: the empty line at once.
    link.SetState(TFormRs232Lib::StateCommandSent);
    link.RxBuffer.clear();
    link.ReceiveLine(line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateReplyComplete);
    // A new command drops what is queued (the LF left after the last reply).
    link.SetState(TFormRs232Lib::StateReady);
    link.SendCommand("SF,2");
    far->ReceiveUntil("\r");
    Queue("\nAOK\r");
    link.SetState(TFormRs232Lib::StateReady);
    link.SendCommand("I");
    far->Send("MLDP\r");
    link.ReceiveLine(line);
    EXPECT_EQ(line, "MLDP");
}

TEST_F(LinkFixture, AReplyWithoutCrTimesOutWithWhatCameAndNoBusyWait) {
    Open();
    link.SendCommand("E,0,001EC0AABBCC");
    far->Send("AO");
    QString line = "unchanged";
    const double cpu = CpuSeconds();
    EXPECT_FALSE(link.WaitForLine(line));
    EXPECT_EQ(line, "AO");
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateError);
    // The second of waiting sleeps on the event loop; a polling loop would burn it.
    EXPECT_LT(CpuSeconds() - cpu, 0.5);
}

TEST_F(LinkFixture, AbortEndsTheWaitAndStopsTheLink) {
    Open();
    link.SendCommand("F");
    far->ReceiveUntil("\r");
    far->Send("AOK\r\n001EC0");
    Queue("");
    bool otherTimerRan = false;
    QTimer::singleShot(0, [&] { otherTimerRan = true; });
    // Set from an event while the wait runs, as the window's Exit button does.
    QTimer::singleShot(50, [&] { link.RequestAbort(); });
    link.Delay(1000);
    EXPECT_TRUE(otherTimerRan);
    EXPECT_TRUE(link.AbortRequested());
    EXPECT_GT(link.DelayTicks, 0);
    EXPECT_EQ(link.ReadAvailable(), ""); // reads nothing once aborted
    link.SetState(TFormRs232Lib::StateReady);
    link.SendCommand("X");
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateReady);
    link.SetState(TFormRs232Lib::StateCommandSent);
    QString line = "unchanged";
    EXPECT_TRUE(link.WaitForLine(line));
    EXPECT_EQ(line, "unchanged");
    far->Send("Z\r");
    EXPECT_EQ(far->Receive(200), ""); // nothing was sent after the abort
}

TEST_F(LinkFixture, AbortDuringAReplyWaitEndsItAtOnce) {
    Open();
    link.SendCommand("I");
    QTimer::singleShot(50, [&] { link.RequestAbort(); });
    QString line;
    EXPECT_TRUE(link.WaitForLine(line));
    EXPECT_GT(link.ReplyTicks, 0);
    EXPECT_EQ(link.GetState(), TFormRs232Lib::StateCommandSent);
}

TEST_F(LinkFixture, DelayCountsTicksWhileTheEventLoopRuns) {
    Open();
    int fired = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++fired; });
    other.start(10);
    link.Delay(5);
    EXPECT_EQ(link.DelayTicks, 0);
    EXPECT_GT(fired, 0);
}

TEST_F(LinkFixture, GpioPulseOnlyOnAnOpenCp2103) {
    RecordingCp210xGpio gpio;
    link.SetGpio(&gpio);
    EXPECT_FALSE(link.PulseCp2103Gpio()); // port not open: the chip is not asked
    EXPECT_TRUE(gpio.Calls.isEmpty());
    Open();
    const QString device = TSerial::DeviceForPort(Com);
    using C = RecordingCp210xGpio::Call;
    EXPECT_TRUE(link.PulseCp2103Gpio());
    EXPECT_EQ(gpio.Calls, (QList<C>{{C::ReadPartNumber, device, 0, 0},
                                    {C::WriteLatch, device, 0x0002, 0x0002},
                                    {C::WriteLatch, device, 0x0002, 0x0000}}));
    for (const bool present : {true, false}) {
        gpio.Calls.clear();
        gpio.Present = present;
        gpio.Part = 2; // a CP2102 has no such GPIO
        EXPECT_FALSE(link.PulseCp2103Gpio());
        EXPECT_EQ(gpio.Calls, (QList<C>{{C::ReadPartNumber, device, 0, 0}}));
    }
}

} // namespace
