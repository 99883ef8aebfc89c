// The road of a measurement in real time: the analyser simulator on a pseudo
// terminal, the input window reading it, the table window recording it.
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "platform/dbf/DbfTable.h"

#include "tests/forms/RecordingSupport.h"
#include "tests/support/FakeUsb.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The analyser simulator on a pseudo terminal that the settings open as COM5.
struct SerialEndToEnd : ::testing::Test {
    QTemporaryDir prog;
    testutil::PtyPair pty;
    QProcess sim;

    void SetUp() override {
        ASSERT_TRUE(pty.StartAsCom(5));
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetInputState();
        testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=8\r\n");
        sim.start(KOVIN_BIN_DIR "/analyser-sim",
                  {"--device", pty.Far(), "--type", "8", "--interval", "250", "--seed", "7"});
        ASSERT_TRUE(sim.waitForStarted());
    }
    void TearDown() override {
        sim.kill();
        sim.waitForFinished();
    }
};

TEST_F(SerialEndToEnd, SimulatedAnalyserIsRecordedIntoTheTable) {
    const QString table = prog.filePath("messung.dbf");
    {
        testutil::ClickInNextModal("OK"); // a port that does not open fails the test, not hangs it
        TInputWindows inputWindows = CreateInputWindows(nullptr);
        TFormEingang& input = *inputWindows.Input;
        ASSERT_TRUE(input.Link().Pump().Serial()->Active());
        ASSERT_TRUE(testutil::WaitFor([] { return MeasuredValues.Present[chO2]; }, 5000));

        // Two records of one second each, then a third that is under way is fine too.
        TFormdaten* window = recording::Start(table, 2);
        ASSERT_TRUE(window);
        recording::Stop(window);
    }

    TDbfTable t;
    t.Open(table, true);
    ASSERT_GE(t.RecordCount(), 2);
    int expected = 1;
    bool fractions = false; // the simulator sends decimals; a locale that drops them records whole numbers
    for (t.First(); !t.Eof(); t.Next()) {
        EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), expected++);
        EXPECT_EQ(t.FieldByName("DAUER").AsInteger(), 1);
        const double o2 = t.FieldByName("O2").AsFloat();
        EXPECT_GT(o2, 3.0);
        EXPECT_LT(o2, 15.0);
        EXPECT_FALSE(t.FieldByName("TG").IsNull());
        EXPECT_EQ(t.FieldByName("EINHEITTOX").AsString(), "ppm");
        EXPECT_EQ(t.FieldByName("ZEIT").AsString().size(), 19);
        fractions = fractions || o2 != std::floor(o2) ||
                    t.FieldByName("TG").AsFloat() != std::floor(t.FieldByName("TG").AsFloat());
    }
    EXPECT_TRUE(fractions);
}

// A recording at 1 s on a live link that goes away: from the moment the values are
// cleared no record holds one. `lose` ends the link; the loss must be seen within 2 s.
struct LostLinkRecording {
    QString Table;
    int AtLoss = 0;

    void Run(const QString& table, const std::function<void()>& lose) {
        Table = table;
        TFormdaten* window = recording::Start(table, 2);
        ASSERT_TRUE(window);
        lose();
        ASSERT_TRUE(testutil::WaitFor([] { return !MeasuredValues.Present[chO2]; }, 2000))
            << "the values of the lost link are still there";
        AtLoss = window->Table->RecordCount();
        ASSERT_TRUE(testutil::WaitFor([&] { return window->Table->RecordCount() >= AtLoss + 3; }, 15000));
        recording::Stop(window);
    }
    void Check() const { recording::ExpectNothingAfter(Table, AtLoss); }
};

TEST_F(SerialEndToEnd, UnpluggedSerialAnalyserIsNotRecordedOn) {
    LostLinkRecording rec;
    {
        TInputWindows inputWindows = CreateInputWindows(nullptr);
        TFormEingang& input = *inputWindows.Input;
        ASSERT_TRUE(input.Link().Pump().Serial()->Active());
        ASSERT_TRUE(testutil::WaitFor([] { return MeasuredValues.Present[chO2]; }, 5000));
        rec.Run(prog.filePath("messung.dbf"), [&] { pty.Stop(); });
        EXPECT_EQ(input.LabelStatus->text(), "RS232 closed");
    }
    rec.Check();
}

TEST(EndToEnd, UnpluggedAdapterIsNotRecordedOn) {
    QTemporaryDir prog;
    testutil::PtyPair pty;
    ASSERT_TRUE(pty.Start());
    // The adapter 10C4:8B06 whose tty is the pty's near end, as COM5.
    const testutil::FakeUsbDevice usb =
        testutil::MakeFakeUsbDevice(prog.path(), QStringLiteral("1-2"), "10c4", "8b06", "0001", pty.Near());
    ASSERT_FALSE(usb.Tty.isEmpty());
    qputenv("KOVIN_COMPORT_TABLE", usb.WriteTable(5).toLocal8Bit());
    InitProgramPaths(prog.filePath("kovin"));
    ResetSettingsToInitial();
    ResetInputState();
    // A saved adapter analyser: the window connects it at its creation.
    testutil::WriteAll(prog.filePath("Kovin.ini"),
                       "[Eingang]\r\nVX2400_NAME=KRVX-2400\r\nVX2400_MAC=001EC0AAAAAA\r\nGeraet=9\r\n");
    QProcess sim;
    sim.start(KOVIN_BIN_DIR "/rn4020-sim", {"--device", pty.Far(), "--interval", "250"});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(testutil::WaitFor([&] { return sim.readAllStandardOutput().contains("ready"); }));
    TFormDongle dongle;
    dongle.SetRoots(usb.SysfsRoot, usb.DevRoot);
    LostLinkRecording rec;
    {
        TInputWindows inputWindows = CreateInputWindows(&dongle);
        TFormEingang& input = *inputWindows.Input;
        ASSERT_TRUE(input.Link().Pump().UseDongle());
        ASSERT_TRUE(testutil::WaitFor([] { return MeasuredValues.Present[chO2]; }, 10000));
        EXPECT_TRUE(input.Link().Pump().LinkUp());
        rec.Run(prog.filePath("messung.dbf"), [&] { pty.Stop(); });
        EXPECT_FALSE(input.Link().Pump().LinkUp());
        EXPECT_EQ(input.LabelStatus->text(), "RS232 closed");
    }
    sim.kill();
    sim.waitForFinished();
    qunsetenv("KOVIN_COMPORT_TABLE");
    rec.Check();
}

} // namespace
