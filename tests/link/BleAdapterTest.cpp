// The Bluetooth LE USB adapter against the RN4020 simulator on a socat pty pair, found
// the way the program finds it: a USB device 10C4:8B06 with serial 0001 in sysfs whose
// tty has a COM number. The GPIO is the recording stand-in.
#include "acquisition/link/BleAdapter.h"
#include "acquisition/core/Settings.h"
#include "acquisition/link/CommandLink.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "platform/RecordingCp210xGpio.h"
#include "tests/support/FakeUsb.h"
#include "tests/support/TestUtil.h"
#include "tools/analyser-sim/AnalyserSimulator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using testutil::PtyPair;

namespace {

const QString SimProgram = QStringLiteral(KOVIN_BIN_DIR "/rn4020-sim");
constexpr int Com = 5;
const QString MacA = "001EC0AAAAAA";
const QString MacB = "001EC0BBBBBB";

struct DongleFixture : ::testing::Test {
    PtyPair pty;
    QTemporaryDir dir;
    QString ttyPath;
    QProcess sim;
    QStringList received; // command lines the simulator heard
    bool simReady = false;
    RecordingCp210xGpio gpio;
    TFormDongle dongle;

    void SetUp() override {
        // The pty pair must exist before the fake USB device is built, because the device's tty is
        // the pty's near end.
        ASSERT_TRUE(pty.Start());
        // A fake USB device "1-2" with vendor 10c4, product 8b06 and serial 0001 is laid out under
        // the temporary directory, with its tty pointing at the pty's near end.
        const testutil::FakeUsbDevice usb =
            testutil::MakeFakeUsbDevice(dir.path(), "1-2", "10c4", "8b06", "0001", pty.Near());
        ttyPath = usb.Tty;
        ASSERT_FALSE(ttyPath.isEmpty());
        // The environment variable names the port table that gives the fake tty the number Com.
        // TearDown removes it again so it does not carry over into later tests.
        qputenv("KOVIN_COMPORT_TABLE", usb.WriteTable(Com).toLocal8Bit());
        // The dongle looks for the adapter in the fake sysfs and dev trees instead of the
        // system's.
        dongle.SetRoots(usb.SysfsRoot, usb.DevRoot);
        dongle.SetGpio(&gpio);
    }
    void TearDown() override {
        // The simulator is killed here as well, so it also ends when a test stopped early on a
        // fatal assertion.
        sim.kill();
        sim.waitForFinished(3000);
        qunsetenv("KOVIN_COMPORT_TABLE");
    }

    void StartSim(const QStringList& args) {
        // The handler reads only whole lines, and chopped(1) drops the LF. "ready" tells StartSim
        // the simulator is listening, and each "received: " line records one command it heard.
        // Tests that start the simulator more than once disconnect sim after each case so that
        // only one handler stays attached.
        QObject::connect(&sim, &QProcess::readyReadStandardOutput, [this] {
            while (sim.canReadLine()) {
                const QString line = QString::fromLatin1(sim.readLine()).chopped(1);
                if (line == "ready") simReady = true;
                if (line.startsWith("received: ")) received << line.mid(10);
            }
        });
        // The simulator's stderr goes to the test's own stderr, while stdout stays readable for
        // the handler above.
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The simulator talks on the pty's far end. Each test's extra arguments are appended to
        // the common ones to choose the simulator's behaviour.
        sim.start(SimProgram, QStringList{"--device", pty.Far(), "--interval", "100"} + args);
        // A fatal assertion inside this void helper returns only from StartSim, not from the
        // calling test body.
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(testutil::WaitFor([this] { return simReady; }));
    }
    // The program's start with a saved analyser, up to the connect.
    void OpenInCommandMode() {
        // The error text is streamed into the failure message, so a failed open says why.
        ASSERT_TRUE(dongle.OpenDongle()) << dongle.LastError().toStdString();
        EXPECT_EQ(dongle.Port(), Com);
        ASSERT_TRUE(dongle.RebootToCommandMode()) << dongle.LastError().toStdString();
    }
    // The simulator prints what it heard asynchronously.
    bool Heard(const QStringList& commands) {
        // WaitFor polls until the heard commands equal the list exactly, in order and count. On a
        // timeout the failure shows what was heard, joined by '|'.
        const bool same = testutil::WaitFor([&] { return received == commands; });
        if (!same) ADD_FAILURE() << "heard: " << received.join('|').toStdString();
        return same;
    }
};

TEST_F(DongleFixture, ScanResultsAreCutIntoDevices) {
    struct Case {
        const char* What;
        QStringList ScanLines;
        QStringList Names, Macs;
    };
    const Case cases[] = {
        {"two devices, in the order received",
         {MacA + ",0,VX2400 A,FE01,-50", MacB + ",0,VX2400 B,FE01,-61"},
         {"VX2400 A", "VX2400 B"},
         {MacA, MacB}},
        // The empty field vanishes: the next MAC falls onto a skipped position.
        {"an empty fourth field",
         {MacA + ",0,VX2400 A,,-50", MacB + ",0,VX2400 B,FE01,-61"},
         {"VX2400 A"},
         {MacA}},
        {"nothing found", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QStringList args;
        for (const QString& l : c.ScanLines)
            args << "--scan" << l;
        received.clear();
        simReady = false;
        StartSim(args);
        OpenInCommandMode();
        // Both lists start with "kept" to show that ScanDevices appends to them rather than
        // replacing them. Its return value is the number it appended: 2, 1 and 0 for the three
        // cases.
        QStringList names{"kept"}, macs{"kept"};
        EXPECT_EQ(dongle.ScanDevices(names, macs), c.Names.size());
        EXPECT_EQ(names, QStringList{"kept"} + c.Names);
        EXPECT_EQ(macs, QStringList{"kept"} + c.Macs);
        // The scan sends this exact command sequence: the settings sit between two reboots, and F
        // and X come after the second reboot.
        EXPECT_TRUE(Heard({"V", "R,1", "SF,2", "SR,9A000000", "R,1", "F", "X"}));
        dongle.CloseDongle();
        sim.kill();
        sim.waitForFinished(3000);
        // Removing the handler here keeps the next case's StartSim from adding a second one.
        QObject::disconnect(&sim, nullptr, nullptr, nullptr);
    }
}

TEST_F(DongleFixture, ScanStopsAtARefusedSetting) {
    // The simulator refuses one setting in each pass. The scan then returns 0, adds no names, and
    // never sends "F".
    for (const char* refused : {"SF", "SR"}) {
        SCOPED_TRACE(refused);
        received.clear();
        simReady = false;
        StartSim({"--err", refused, "--scan", MacA + ",0,VX2400 A,FE01,-50"});
        OpenInCommandMode();
        QStringList names, macs;
        EXPECT_EQ(dongle.ScanDevices(names, macs), 0);
        EXPECT_TRUE(names.isEmpty());
        EXPECT_FALSE(received.contains("F"));
        dongle.CloseDongle();
        sim.kill();
        sim.waitForFinished(3000);
        QObject::disconnect(&sim, nullptr, nullptr, nullptr);
    }
}

// Lines of the analyser's blocks as the simulator sends them.
QStringList ExpectedLines(int blocks) {
    // The lines are built in-process, with the same constructor arguments as the block check
    // further down, and follow the simulator's block order.
    analysersim::AnalyserSimulator a(9, 1);
    QStringList lines;
    for (int i = 0; i < blocks; ++i)
        for (const QByteArray& l : a.NextBlock().Lines)
            lines << QString::fromLatin1(l);
    return lines;
}

TEST_F(DongleFixture, ConnectedDataLinesReachTheParserClean) {
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "CR");
        received.clear();
        simReady = false;
        StartSim(crlf ? QStringList{"--crlf"} : QStringList{});
        OpenInCommandMode();
        QString line = "unchanged";
        // Before ConnectDevice, ReadDataLine leaves the line exactly as it was.
        dongle.ReadDataLine(line); // not connected yet
        EXPECT_EQ(line, "unchanged");
        ASSERT_TRUE(dongle.ConnectDevice(MacA));
        EXPECT_TRUE(dongle.MldpConnected());
        EXPECT_EQ(dongle.LastReply(), "MLDP");
        // The empty entry is a command line with no text, heard after "I".
        EXPECT_TRUE(Heard({"V", "R,1", "E,0," + MacA, "I", ""}));

        // Global settings, measured values and the device type are reset for each pass.
        // ParseCodeLine then reads the lines as VX2400 data, and no values from the earlier pass
        // remain.
        ResetSettingsToInitial();
        MeasuredValues.Clear();
        DeviceType = TDeviceType::VX2400;
        const QStringList expected = ExpectedLines(2);
        QStringList lines;
        ASSERT_TRUE(testutil::WaitFor(
            [&] {
                dongle.ReadDataLine(line);
                // Only lines longer than one character are counted and handed to the parser.
                if (line.size() > 1) {
                    lines << line;
                    ParseCodeLine(line);
                }
                return lines.size() >= expected.size();
            },
            10000));
        // Lines that arrive after the two expected blocks are ignored.
        EXPECT_EQ(lines.mid(0, expected.size()), expected);
        // A fresh simulator with the same arguments skips the first block. After two parsed
        // blocks, the measured values must be those of the second block.
        analysersim::AnalyserSimulator a(9, 1);
        a.NextBlock();
        const analysersim::SimBlock second = a.NextBlock();
        for (int ch = 1; ch <= analysersim::SimChannelCount; ++ch) {
            // Only the channels that the second block carries are checked.
            if (!second.Carried[ch]) continue;
            EXPECT_TRUE(MeasuredValues.Present[ch]) << ch;
            EXPECT_DOUBLE_EQ(MeasuredValues.Values[ch], second.Values[ch]) << ch;
        }
        dongle.CloseDongle();
        sim.kill();
        sim.waitForFinished(3000);
        QObject::disconnect(&sim, nullptr, nullptr, nullptr);
    }
}

TEST_F(DongleFixture, ConnectFailsOnAnyOtherReply) {
    struct Case {
        QStringList Args;
        QString Reply;
    };
    const Case cases[] = {
        {{"--err", "E"}, "ERR"},
        {{"--err", "I"}, "ERR"},
        // "Connected" after the pause before "I" is read as the reply to it.
        {{"--connected-delay", "1000"}, "Connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        received.clear();
        simReady = false;
        StartSim(c.Args);
        OpenInCommandMode();
        EXPECT_FALSE(dongle.ConnectDevice(MacA));
        // LastReply holds the reply that made the connect fail.
        EXPECT_EQ(dongle.LastReply(), c.Reply);
        EXPECT_FALSE(dongle.MldpConnected());
        dongle.CloseDongle();
        sim.kill();
        sim.waitForFinished(3000);
        QObject::disconnect(&sim, nullptr, nullptr, nullptr);
    }
}

TEST_F(DongleFixture, CloseDonglePulsesRebootsAndCloses) {
    // Closing before any open makes no GPIO call.
    dongle.CloseDongle(); // before any OpenDongle: nothing
    EXPECT_TRUE(gpio.Calls.isEmpty());
    StartSim({});
    OpenInCommandMode();
    // The calls made while opening are cleared, so only the calls made by the close are compared.
    gpio.Calls.clear();
    ASSERT_TRUE(dongle.ConnectDevice(MacB));
    dongle.CloseDongle();
    using C = RecordingCp210xGpio::Call;
    // The close reads the part number, then sets bit 0x0002 of the latch and clears it again: a
    // pulse on that one bit.
    EXPECT_EQ(gpio.Calls, (QList<C>{{C::ReadPartNumber, ttyPath, 0, 0},
                                    {C::WriteLatch, ttyPath, 0x0002, 0x0002},
                                    {C::WriteLatch, ttyPath, 0x0002, 0x0000}}));
    // The trailing "R,1" is the reboot sent by the close.
    EXPECT_TRUE(Heard({"V", "R,1", "E,0," + MacB, "I", "", "R,1"}));
    EXPECT_FALSE(dongle.Link()->Serial->Active());
    EXPECT_EQ(dongle.Link()->GetState(), TFormRs232Lib::StateIdle);
    // CloseDongle leaves the MLDP flag set. Only the next OpenDongle clears it.
    EXPECT_TRUE(dongle.MldpConnected()); // left as it was
    // The port is free again for the next open.
    ASSERT_TRUE(dongle.OpenDongle());
    EXPECT_FALSE(dongle.MldpConnected());
}

TEST_F(DongleFixture, CloseDongleClosesALinkThatTimedOut) {
    StartSim({});
    OpenInCommandMode();
    ASSERT_TRUE(dongle.ConnectDevice(MacA));
    // A data line cut off by silence leaves the link in its error state.
    sim.kill();
    sim.waitForFinished(3000);
    QString line;
    // With the simulator gone, ReadDataLine meets silence. Up to three reads are allowed for the
    // link to reach its error state.
    for (int i = 0; i < 3 && dongle.Link()->GetState() != TFormRs232Lib::StateError; ++i)
        dongle.ReadDataLine(line);
    ASSERT_EQ(dongle.Link()->GetState(), TFormRs232Lib::StateError);
    gpio.Calls.clear();
    dongle.CloseDongle();
    // When the link is in its error state, the close still closes the port but sends no GPIO pulse
    // and no reboot.
    EXPECT_TRUE(gpio.Calls.isEmpty()); // no pulse, no reboot
    EXPECT_FALSE(dongle.Link()->Serial->Active());
    EXPECT_TRUE(dongle.OpenDongle());
}

TEST_F(DongleFixture, AbortEndsAScanWaitingForCommandMode) {
    StartSim({"--no-cmd", "--scan", MacA + ",0,VX2400 A,FE01,-50"});
    ASSERT_TRUE(dongle.OpenDongle());
    // The version reply is in before the scan starts (the window reboots and pauses
    // first), so the scan's first command drops it.
    ASSERT_TRUE(testutil::WaitFor([&] { return dongle.Link()->Serial->InQueueCount() > 0; }));
    // The Exit button's abort, once the module has been told to reboot.
    QTimer poll;
    // Polled every 10 ms, the abort is requested only once the module has heard the reboot.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (received.contains("R,1")) dongle.Link()->RequestAbort();
    });
    poll.start(10);
    QStringList names, macs;
    EXPECT_EQ(dongle.ScanDevices(names, macs), 0);
    EXPECT_TRUE(dongle.Link()->AbortRequested());
    // An empty LastError shows that the scan ended through the abort.
    EXPECT_TRUE(dongle.LastError().isEmpty()); // ended by the abort, not by the limit
    dongle.CloseDongle();
    // Nothing more reached the module: no scan, no second reboot.
    EXPECT_TRUE(Heard({"V", "SF,2", "SR,9A000000", "R,1"}));
}

TEST_F(DongleFixture, SilentAdapterAtStartUpGivesUp) {
    StartSim({"--silent"});
    // The start-up order with a saved analyser.
    ASSERT_TRUE(dongle.OpenDongle());
    // The pulse succeeds even though the simulator is silent.
    EXPECT_TRUE(dongle.Link()->PulseCp2103Gpio());
    EXPECT_FALSE(dongle.RebootToCommandMode());
    EXPECT_TRUE(
        dongle.LastError().startsWith("The Bluetooth adapter does not answer (no CMD after the restart). "
                                      "Please unplug the adapter and plug it in again."))
        << dongle.LastError().toStdString();
    EXPECT_TRUE(dongle.LastError().contains("udev rules"));
    // The failed reboot leaves the link in its error state, and the following connect fails.
    EXPECT_EQ(dongle.Link()->GetState(), TFormRs232Lib::StateError);
    EXPECT_FALSE(dongle.ConnectDevice(MacA));
    EXPECT_FALSE(dongle.MldpConnected());
    // "E,0," is still sent to the module despite the error state, and the silent simulator records
    // it.
    EXPECT_TRUE(Heard({"V", "R,1", "E,0," + MacA}));
}

TEST_F(DongleFixture, AdapterNotFoundOpensNoPortAndSaysWhatToDo) {
    // Without its idProduct file, the fake device no longer matches the adapter's USB ID.
    QFile::remove(dir.filePath("sys/bus/usb/devices/1-2/idProduct"));
    // COM1 exists: it must not be opened in the adapter's stead.
    const QString table = dir.filePath("ports.ini");
    // COM1 is mapped to the adapter's tty. OpenDongle must still fail and report port 0.
    testutil::WriteAll(table, ("[Ports]\r\nCOM1=" + ttyPath + "\r\n").toLocal8Bit());
    for (const bool german : {true, false}) {
        // German is global and switches the error text's language. It is set back to false
        // afterwards so that later tests see English.
        German = german;
        EXPECT_FALSE(dongle.OpenDongle());
        EXPECT_EQ(dongle.Port(), 0);
        EXPECT_EQ(
            dongle.LastError(),
            german ? QStringLiteral("Bluetooth-LE-USB-Adapter (USB 10C4:8B06) nicht gefunden. Bitte stecken "
                                    "Sie den Adapter ein. Ist er eingesteckt, fehlen die udev-Regeln aus "
                                    "der README (resources/udev).")
                   : QStringLiteral("Bluetooth LE USB adapter (USB 10C4:8B06) not found. Please plug the "
                                    "adapter in. If it is plugged in, install the udev rules described in "
                                    "the README (resources/udev)."));
    }
    German = false;
    QStringList names, macs;
    EXPECT_EQ(dongle.ScanDevices(names, macs), 0);
    EXPECT_FALSE(dongle.ConnectDevice(MacA));
    // With no adapter found, neither the scan nor the connect opened the port.
    EXPECT_FALSE(dongle.Link()->Serial->Active());
}

TEST_F(DongleFixture, OneLinkServesEveryOpen) {
    QFile::remove(dir.filePath("sys/bus/usb/devices/1-2/idProduct"));
    // A hundred open and close cycles without an adapter must leave only one link child, so each
    // open reuses the same link.
    for (int i = 0; i < 100; ++i) {
        dongle.OpenDongle();
        dongle.CloseDongle();
    }
    EXPECT_EQ(dongle.findChildren<TFormRs232Lib*>().size(), 1);
    // And the one link still serves a found adapter, also after an abort.
    testutil::WriteAll(dir.filePath("sys/bus/usb/devices/1-2/idProduct"), "8b06\n");
    StartSim({});
    dongle.OpenDongle();
    // After this abort request, the reboot and the connect that follow must still succeed on the
    // same link.
    dongle.Link()->RequestAbort();
    OpenInCommandMode();
    EXPECT_TRUE(dongle.ConnectDevice(MacA));
    EXPECT_EQ(dongle.findChildren<TFormRs232Lib*>().size(), 1);
}

} // namespace
