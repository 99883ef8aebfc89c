// The USB set-up buttons of the input window on a sysfs fixture: a Silicon Labs
// device whose tty is one end of a socat pty pair, found through KOVIN_SYSFS_ROOT and
// KOVIN_DEV_ROOT as the program finds a real one.
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/link/BleAdapter.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "platform/IniFile.h"

#include "tests/support/FakeUsb.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

struct UsbSetup : ::testing::Test {
    QTemporaryDir prog;
    testutil::PtyPair pty;
    TInputWindows formWindows;

    void SetUp() override {
        ASSERT_TRUE(pty.Start());
        // A KQ310 (10C4:830F, serial 0001) whose port is ttyUSB0, COM5 in the port table.
        const testutil::FakeUsbDevice usb =
            testutil::MakeFakeUsbDevice(prog.path(), "1-3", "10c4", "830f", "0001", pty.Near());
        ASSERT_FALSE(usb.Tty.isEmpty());
        usb.UseAsCom(5);
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetInputState();
        // The analyser's port is already open, at another rate, when the button is pressed.
        testutil::WriteAll(prog.filePath("Kovin.ini"),
                           "[Eingang]\r\nComport=5\r\nGeraet=3\r\nBaudrate=115200\r\n");
    }
    void TearDown() override {
        formWindows = {};
        testutil::ForgetFakeUsb();
    }
};

TEST_F(UsbSetup, Kq310IsFoundOnTheOpenPortAndStoredAt9600) {
    formWindows = CreateInputWindows(nullptr);
    ASSERT_TRUE(formWindows.Input->Link().Pump().Serial()->Active());
    ASSERT_EQ(formWindows.Input->EditBaudrate->currentText(), "115200 Baud");

    auto box = testutil::ClickInNextModal("OK");
    formWindows.Input->ElPBtKQ310->click();
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Text, "KQ310 gefunden\nCom: 5\nmit 9600 baud\ngespeichert");
    EXPECT_TRUE(formWindows.Input->Link().Pump().Serial()->Active());
    EXPECT_EQ(formWindows.Input->Link().Pump().Serial()->Baud(), 9600);
    EXPECT_EQ(formWindows.Input->EditBaudrate->currentText(), "9600 Baud");
    EXPECT_EQ(formWindows.Input->EditComport->currentText(), "Com5");
    EXPECT_EQ(formWindows.Input->EditGeraet->currentIndex(), 6);
    EXPECT_EQ(formWindows.Input->LabelInfoAuswahl->text(), "Auswahl gespeichert");
    EXPECT_FALSE(formWindows.Input->BTSave->isEnabled());
    const IniFile ini(SettingsFileName());
    EXPECT_EQ(ini.ReadInteger("Eingang", "Baudrate", 0), 9600);
    EXPECT_EQ(ini.ReadInteger("Eingang", "Comport", 0), 5);
    EXPECT_EQ(ini.ReadInteger("Eingang", "Geraet", 0), 7);

    // The lines of the analyser now arrive at the new rate.
    testutil::RawEnd far(pty.Far());
    ASSERT_TRUE(far.IsOpen());
    far.Send("051G 20.9 \r");
    EXPECT_TRUE(testutil::WaitFor([] { return MeasuredValues.Present[chO2]; }));
}

TEST_F(UsbSetup, AnalyserMissingFromTheSystemIsNamed) {
    formWindows = CreateInputWindows(nullptr);
    struct Case {
        QPushButton* Button;
        const char* Text;
    };
    for (const Case& c : {Case{formWindows.Input->BtIntegralDownload, "VX5200 nicht gefunden"},
                          Case{formWindows.Input->btnVX2400Download, "VX2400 nicht gefunden"}}) {
        auto box = testutil::ClickInNextModal("OK");
        c.Button->click();
        ASSERT_TRUE(box->Seen);
        EXPECT_EQ(box->Text, c.Text);
    }
    // The scan closed the port; the settings stay as they were.
    EXPECT_FALSE(formWindows.Input->Link().Pump().Serial()->Active());
    EXPECT_EQ(IniFile(SettingsFileName()).ReadInteger("Eingang", "Baudrate", 0), 115200);
}

// The Bluetooth LE USB adapter (10C4:8B06) on the pty instead of the analyser, played by
// rn4020-sim with the given arguments.
struct AdapterSetup : UsbSetup {
    QProcess sim;
    TFormDongle dongle;
    void SetUp() override {
        UsbSetup::SetUp();
        testutil::WriteAll(prog.filePath("sys/bus/usb/devices/1-3/idProduct"), "8b06\n");
        testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nGeraet=9\r\n");
        dongle.SetRoots(prog.filePath("sys"), prog.filePath("dev"));
    }
    void TearDown() override {
        formWindows = {};
        sim.kill();
        sim.waitForFinished(3000);
        UsbSetup::TearDown();
    }
    void startSim(const QStringList& args) {
        sim.start(KOVIN_BIN_DIR "/rn4020-sim",
                  QStringList{"--device", pty.Far(), "--interval", "200"} + args);
        ASSERT_TRUE(sim.waitForStarted());
        ASSERT_TRUE(testutil::WaitFor([&] { return sim.readAllStandardOutput().contains("ready"); }));
    }
};

TEST_F(AdapterSetup, ScanWithSeveralAnalysersChoosesNone) {
    startSim({"--scan", "001EC0AAAAAA,0,VX2400A,FE01,-50", "--scan", "001EC0BBBBBB,0,VX2400B,FE01,-61"});
    formWindows = CreateInputWindows(&dongle);
    auto box = testutil::ClickInNextModal("OK", 30000);
    formWindows.Input->btnVX240BluetoothClick();
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Text, QString::fromUtf8("2 VX2400 Gerät(e) gefunden."));
    ASSERT_EQ(formWindows.Input->cmbListVX2400->count(), 2);
    EXPECT_EQ(formWindows.Input->cmbListVX2400->currentIndex(), -1);
    EXPECT_EQ(formWindows.Input->cmbListVX2400->currentText(), "  ");
    EXPECT_FALSE(formWindows.Input->Link().Pump().UseDongle());
    // The user's choice connects the analyser at that index.
    auto connected = testutil::ClickInNextModal("OK", 10000);
    formWindows.Input->cmbListVX2400->setCurrentIndex(1);
    formWindows.Input->cmbListVX2400Change();
    EXPECT_TRUE(connected->Seen);
    EXPECT_TRUE(formWindows.Input->Link().Pump().UseDongle());
    EXPECT_EQ(formWindows.Input->Link().BleMac(), "001EC0BBBBBB");
}

TEST_F(AdapterSetup, AdapterMissingSaysWhatToDo) {
    QFile::remove(prog.filePath("sys/bus/usb/devices/1-3/idProduct"));
    formWindows = CreateInputWindows(&dongle);
    auto box = testutil::ClickInNextModal("OK");
    formWindows.Input->btnVX240BluetoothClick();
    ASSERT_TRUE(box->Seen);
    EXPECT_TRUE(box->Text.contains("10C4:8B06")) << box->Text.toStdString();
    EXPECT_TRUE(box->Text.contains("udev")) << box->Text.toStdString();
    EXPECT_FALSE(box->Text.contains("Com:0"));
}

TEST_F(AdapterSetup, AdapterLeftInDataModeIsToldAtStart) {
    // The module never reports command mode: the last close could not pulse it.
    startSim({"--no-cmd"});
    testutil::WriteAll(prog.filePath("Kovin.ini"),
                       "[Eingang]\r\nVX2400_NAME=KRVX-2400\r\nVX2400_MAC=001EC0AAAAAA\r\nGeraet=9\r\n");
    auto box = testutil::ClickInNextModal("OK", 15000);
    formWindows = CreateInputWindows(&dongle);
    EXPECT_FALSE(formWindows.Input->Link().Pump().UseDongle());
    ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }, 10000));
    EXPECT_TRUE(box->Text.contains("unplug")) << box->Text.toStdString();
    EXPECT_TRUE(box->Text.contains("udev"));
}

} // namespace
