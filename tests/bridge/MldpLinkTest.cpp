// The MLDP link and the command replies inside the test process, with the scripted
// peripheral: what the bridge does to the device and to its receive buffer.
#include <gtest/gtest.h>

#include "bridge/BleManager.h"
#include "bridge/BridgeBox.h"
#include "bridge/BridgeGlobals.h"
#include "bridge/MldpUuids.h"
#include "bridge/ScriptedBleDevice.h"
#include "bridge/TFormbtle.h"
#include "bridge/TFormMain.h"
#include "tests/support/Pontoon.h"
#include "tests/support/TestUtil.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Each test points PONTOON_BLE_SCRIPT at a file in its own temporary folder, writes that script,
// and only then builds the forms with Start. The test then drives the bridge through its request
// handler and timer callback.
class MldpLink : public ::testing::Test {
protected:
    // The script path is exported and the manager reset before any form exists. The user settings
    // are cleared and given a free port, so each TFormMain starts from the same settings and its
    // TCP server does not collide with another run.
    void SetUp() override {
        qputenv("PONTOON_BLE_SCRIPT", Dir.filePath("script").toLocal8Bit());
        BleManager::ResetCurrent();
        // An empty script is written at once, so the file exists even for tests that never call
        // Script.
        Script("");
        QSettings reg(QSettings::NativeFormat, QSettings::UserScope, "HVL", "Pontoon");
        reg.clear();
        reg.setValue("Port", QString::number(testutil::FreePort()));
        reg.sync();
    }
    // Deleting a null pointer does nothing, so tests that never call Start still tear down. The
    // globals are reset afterwards for the next test.
    void TearDown() override {
        delete FormMain;
        delete FormBTLE;
        ResetBridgeGlobals();
        BleManager::ResetCurrent();
        qunsetenv("PONTOON_BLE_SCRIPT");
    }
    void Script(const QByteArray& text) { testutil::WriteAll(Dir.filePath("script"), text); }
    // Kept out of SetUp so a test can write its script first; the forms read the setup as they are
    // built.
    void Start() {
        FormMain = new TFormMain;
        FormBTLE = new TFormbtle;
    }
    // Sends a request with no connection object, as the server side would, and turns a missing
    // reply into "(none)" so a mismatch prints readably.
    QString Ask(const QString& request) { return FormMain->Reply(request, nullptr).value_or("(none)"); }
    // Scans as the timer does and waits for the scan's end.
    void Scan() {
        FormMain->Reply("TCP_CMD_SCAN|10", nullptr);
        FormMain->Timer1Timer();
        ASSERT_TRUE(testutil::WaitFor([] { return !DeviceList.isEmpty(); }));
    }
    // dynamic_cast gives null for a device that is not the scripted kind; the tests dereference
    // the result, so they depend on every listed device coming from the script.
    ScriptedBleDevice* Device(int i) { return dynamic_cast<ScriptedBleDevice*>(DeviceList.at(i).get()); }

    // Holds the script file and lives as long as the fixture, so the path in the environment stays
    // valid for the whole test.
    QTemporaryDir Dir;
};

// A gated device is opened right after the scan with no request, yet GET_STATE reports 0 and no
// label. Once the script adds complete, it reports 1 with the device's label.
TEST_F(MldpLink, SingleDeviceIsListedOnlyOnceReady) {
    Script("device VX2400AB gated\n");
    Start();
    Scan();
    ASSERT_EQ(DeviceList.size(), 1);
    EXPECT_EQ(FormBTLE->mDevice, DeviceList.first()); // opened without a request
    EXPECT_EQ(Ask("TCP_CMD_GET_STATE"), "0|");
    EXPECT_FALSE(FormBTLE->bMldpReady);
    FormMain->FlushLog();
    EXPECT_TRUE(FormMain->Memo1->toPlainText().contains(" 1 Device(s) found"));
    // The script file is rewritten while the link waits. The wait below shows the device picks up
    // the added complete line.
    Script("device VX2400AB gated\ncomplete\n");
    ASSERT_TRUE(testutil::WaitFor([] { return FormBTLE->bMldpReady; }));
    EXPECT_EQ(Ask("TCP_CMD_GET_STATE"), "1|KRVX-2400|");
    EXPECT_TRUE(FormBTLE->bConnected);
    EXPECT_EQ(FormBTLE->mControlMLDP->Value(), QByteArray(1, '\1'));
    // Notifications on for both MLDP characteristics, the control one for indications too.
    EXPECT_EQ(Device(0)->NotifyingOn,
              (QList<QBluetoothUuid>{MldpDataUuid(), MldpControlUuid(), MldpControlUuid()}));
    // One empty write after the open, nothing else.
    EXPECT_EQ(Device(0)->Written, (QList<QByteArray>{QByteArray()}));
}

// Without MLDP characteristics the link still becomes ready, but there is no data characteristic,
// so write returns false. A disconnect clears ready, the selection and the state.
TEST_F(MldpLink, DeviceWithoutMldpIsReadyButCannotBeWritten) {
    Script("device AB1234 plain\n");
    Start();
    Scan();
    ASSERT_TRUE(testutil::WaitFor([] { return FormBTLE->bMldpReady; }));
    EXPECT_EQ(FormBTLE->mDataMldp, nullptr);
    EXPECT_FALSE(FormBTLE->write("x"));
    EXPECT_EQ(Ask("TCP_CMD_GET_SELECTION"), "1");
    FormMain->FlushLog();
    EXPECT_TRUE(FormMain->Memo1->toPlainText().contains(" MLDP Ready"));
    Device(0)->Disconnect();
    EXPECT_FALSE(FormBTLE->bMldpReady);
    EXPECT_EQ(Ask("TCP_CMD_GET_SELECTION"), "0");
    EXPECT_EQ(Ask("TCP_CMD_GET_STATE"), "0|");
}

// Before any scan the label matches nothing. After the scan two devices carry the same label, the
// first (index 0) is chosen and is opened on the next timer tick. An unknown label resets the
// index to -1 and clears flag_open.
TEST_F(MldpLink, SameLabelTwiceOpensTheFirst) {
    Script("device AB1234 unreachable\ndevice AB1234 unreachable\n");
    Start();
    EXPECT_EQ(Ask("TCP_CMD_SET_DEVICE|KRAB-1234|"), "NOK");
    Scan();
    EXPECT_EQ(Ask("TCP_CMD_SET_DEVICE|KRAB-1234|"), "OK");
    EXPECT_EQ(FormMain->iUsedIndex, 0);
    FormMain->Timer1Timer();
    EXPECT_EQ(FormBTLE->mDevice, DeviceList.at(0));
    EXPECT_EQ(Ask("TCP_CMD_SET_DEVICE|KRAB-9999|"), "NOK");
    EXPECT_EQ(FormMain->iUsedIndex, -1);
    EXPECT_FALSE(FormMain->flag_open);
}

// 26 letters, a degree sign and three digits make 30 characters, which go out as pieces of 12, 12
// and 6 bytes. The degree sign takes one byte, so the text goes out one byte per character.
// MostUnconfirmed of 1 shows that no piece was sent before the previous one was confirmed.
TEST_F(MldpLink, WriteSendsPiecesOfTwelveEachAfterTheLastWasConfirmed) {
    Script("device VX2400AB mldp\n");
    Start();
    Scan();
    ASSERT_TRUE(testutil::WaitFor([] { return FormBTLE->bMldpReady; }));
    ScriptedBleDevice* d = Device(0);
    d->Written.clear();
    EXPECT_TRUE(FormBTLE->write(QStringLiteral(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00B0123")));
    ASSERT_TRUE(testutil::WaitFor([&] { return FormBTLE->bReadyToWrite; }));
    EXPECT_EQ(d->Written, (QList<QByteArray>{"ABCDEFGHIJKL", "MNOPQRSTUVWX",
                                             "YZ\xB0"
                                             "123"}));
    EXPECT_EQ(d->MostUnconfirmed, 1);
}

// With confirmations held back, only the first 12-byte piece is sent, and write returns false
// instead of sending the last two characters.
TEST_F(MldpLink, WriteGivesUpWhenTheDeviceNeverConfirms) {
    Script("device VX2400AB mldp\n");
    Start();
    Scan();
    ASSERT_TRUE(testutil::WaitFor([] { return FormBTLE->bMldpReady; }));
    ScriptedBleDevice* d = Device(0);
    d->HoldConfirmations = true;
    d->Written.clear();
    EXPECT_FALSE(FormBTLE->write("ABCDEFGHIJKLMN"));
    EXPECT_EQ(d->Written, (QList<QByteArray>{"ABCDEFGHIJKL"}));
}

// The script notifies bytes and then reports read error 3. The error comes up as a modal box
// naming the characteristic, while the notified bytes, decoded as Windows-1252, end up in answer.
TEST_F(MldpLink, ReceivedBytesAreWindows1252AndReadErrorsShowABox) {
    Script("device VX2400AB mldp\nnotify T\\s21,5\\xB0C\\r\nreaderror 3\n");
    Start();
    // Armed before the scan because the box appears during it; the helper answers the box so the
    // test does not block.
    auto box = testutil::ClickInNextModal("OK", 10000);
    Scan();
    ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }, 10000));
    EXPECT_EQ(box->Title, "Pontoon");
    EXPECT_EQ(box->Text, "Error reading Characteristic {00035B03-58E6-07DD-021A-08123A000301}: 3");
    EXPECT_EQ(FormBTLE->answer, QString::fromUtf8("T 21,5°C\r"));
}

// With the radio off, the scan shows a German message box, yet the state stays 0.
TEST_F(MldpLink, NoRadioShowsABoxThatDoesNotHoldTheTimer) {
    Script("radio off\ndevice VX2400AB mldp\n");
    Start();
    auto box = testutil::ClickInNextModal("OK", 10000);
    FormMain->Reply("TCP_CMD_SCAN|10", nullptr);
    FormMain->Timer1Timer();
    // Checked straight after the timer callback, before the box is seen, so the callback has
    // returned without waiting on the box.
    EXPECT_TRUE(FormMain->Timer1.isActive());
    ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }));
    EXPECT_EQ(box->Text, "Bitte Bluetooth einschalten!");
    EXPECT_EQ(Ask("TCP_CMD_GET_STATE"), "0|");
}

// The main thread is blocked in wait while the worker runs, so Show must return before any box
// exists; the box then opens once the main thread runs events again.
TEST_F(MldpLink, BoxFromAnotherThreadOpensOnTheMainThread) {
    Start();
    auto box = testutil::ClickInNextModal("OK", 10000);
    QThread* t = QThread::create([] { BridgeBox::Show("from a Bluetooth thread"); });
    t->start();
    ASSERT_TRUE(t->wait(5000));
    delete t;
    ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }));
    EXPECT_EQ(box->Text, "from a Bluetooth thread");
}

// The buffer holds 1000 characters. A 24-character piece reaches exactly 1024 and is kept, while
// any further character is refused. A 25-character piece would make 1025, so it is dropped whole
// and the buffer stays at 1000.
TEST(ReceiveBuffer, KeepsAtMost1024AndNeverSplicesLines) {
    ResetBridgeGlobals();
    TFormbtle link;
    // 1000 held, 24 more fit exactly, one more does not.
    link.answer = QString(999, u'a') + u'\r';
    link.AppendAnswer(QString(23, u'b') + u'\r');
    EXPECT_EQ(link.answer.size(), 1024);
    link.AppendAnswer("c");
    EXPECT_EQ(link.answer.size(), 1024);
    // 25 at 1000 are dropped at once.
    link.answer = QString(999, u'a') + u'\r';
    link.AppendAnswer(QString(24, u'b') + u'\r');
    EXPECT_EQ(link.answer.size(), 1000);

    // A piece that does not fit takes its whole line with it: the beginning already
    // held and the rest up to the next CR.
    link.answer = QString(1000, u'x') + u'\r' + "CO 1";
    link.AppendAnswer("2" + QString(30, u'3'));
    link.AppendAnswer("4 ppm\r");
    EXPECT_EQ(link.TakeLine(), QString(1000, u'x'));
    link.AppendAnswer("O2 20,9\r\n");
    EXPECT_EQ(link.TakeLine(), "O2 20,9");
    EXPECT_EQ(link.TakeLine(), "");
    EXPECT_EQ(link.answer, "\n");
    // A dropped piece holding a CR keeps what follows it.
    link.answer = QString(1010, u'x') + u'\r';
    link.AppendAnswer("1234567890\rNO 5\r");
    EXPECT_EQ(link.TakeLine(), QString(1010, u'x'));
    EXPECT_EQ(link.TakeLine(), "NO 5");
}

// Lines end at CR. The LF after a CR stays at the front of the buffer and goes with the next line
// taken, so "\nNO" plus " 7\r" yields "NO 7" and empties the buffer. With no CR present, TakeLine
// returns empty and leaves the buffer as it is.
TEST(ReceiveBuffer, TakeLineHandsOutCompleteLinesWithoutLineEnds) {
    TFormbtle link;
    link.answer = "CO 12\r\nO2 3\r\nNO";
    EXPECT_EQ(link.TakeLine(), "CO 12");
    EXPECT_EQ(link.TakeLine(), "O2 3");
    EXPECT_EQ(link.TakeLine(), "");
    EXPECT_EQ(link.answer, "\nNO");
    link.AppendAnswer(" 7\r");
    EXPECT_EQ(link.TakeLine(), "NO 7");
    EXPECT_TRUE(link.answer.isEmpty());
}

class StartUp : public ::testing::Test {
protected:
    void TearDown() override {
        delete FormMain;
        ResetBridgeGlobals();
    }
    // Returns a new handle on the same native user settings that TFormMain reads at construction.
    static QSettings Reg() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "HVL", "Pontoon");
    }
};

// Only the exact value "1" shows the window. The value is written back as "1" or "0", even when it
// was missing. The server starts and the start line is logged in every case.
TEST_F(StartUp, VisibleOneShowsTheWindowAndAnythingElseHidesIt) {
    for (const char* visible : {"1", "yes", ""}) {
        {
            QSettings reg = Reg();
            reg.clear();
            reg.setValue("Port", QString::number(testutil::FreePort()));
            if (*visible) reg.setValue("Visible", visible);
        }
        FormMain = new TFormMain;
        EXPECT_EQ(FormMain->ShowAtStart(), QByteArray(visible) == "1") << visible;
        EXPECT_EQ(FormMain->windowTitle(), "Pontoon");
        EXPECT_EQ(Reg().value("Visible").toString(), QByteArray(visible) == "1" ? "1" : "0");
        EXPECT_TRUE(FormMain->IdTCPServer1.Active());
        FormMain->FlushLog();
        EXPECT_TRUE(FormMain->Memo1->toPlainText().endsWith(" Starte PontoonServer :1.0,001"));
        delete FormMain;
        FormMain = nullptr;
    }
}

// A port that is not a number leaves the TCP server inactive and forces the window visible. No
// Version is written, and the conversion error is shown in a box.
TEST_F(StartUp, BadPortShowsTheErrorAndTheWindow) {
    {
        QSettings reg = Reg();
        reg.clear();
        reg.setValue("Port", "12x");
    }
    auto box = testutil::ClickInNextModal("OK", 10000);
    FormMain = new TFormMain;
    EXPECT_TRUE(FormMain->ShowAtStart());
    EXPECT_FALSE(FormMain->IdTCPServer1.Active());
    EXPECT_FALSE(Reg().contains("Version"));
    ASSERT_TRUE(testutil::WaitFor([&] { return box->Seen; }));
    EXPECT_EQ(box->Text, "'12x' is not a valid integer value");
}

} // namespace
