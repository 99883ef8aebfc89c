// Bridge mode end to end: the input window starts the real pontoon (its scripted
// peripheral), connects over TCP and reads the analyser's lines through it. These
// tests start and end the bridge by the name this test process gives it.
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/FormTCP.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/link/BridgeClient.h"
#include "acquisition/link/InputLink.h"
#include "acquisition/link/InputState.h"
#include "platform/dbf/DbfTable.h"
#include "platform/Processes.h"

#include "tests/forms/RecordingSupport.h"
#include "tests/support/FakeUsb.h"
#include "tests/support/Pontoon.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

const QString NoDevice = QString::fromUtf8("Kann kein Gerät über den Bluetooth Server verbinden");
// Two lines of a code-line analyser: O2 20.9 Vol% and CO 125 ppm.
const QByteArray DataEvent = "notify 051G\\s20.9\\s\\r053G\\s\\s\\s125\\s\\r\n";

// This test process's own bridge name (the shared main gives each process one).
QString BridgeName() {
    return qEnvironmentVariable("KOVIN_BRIDGE_PROGRAM");
}

pid_t BridgePid() {
    for (const ProcessEntry& e : ProcessList())
        if (ExeNameMatches(e.ExeName, BridgeName())) return e.Pid;
    return 0;
}

struct BridgePath : ::testing::Test {
    QTemporaryDir prog;
    QByteArray oldConfig;
    int port = 0;
    TInputWindows inputWindows;
    QStringList messages;

    void SetUp() override {
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        ResetInputState();
        // A copy, not a link: the running bridge is known by its file's own name.
        ASSERT_FALSE(BridgeName().isEmpty());
        ASSERT_TRUE(QFile::copy(KOVIN_BIN_DIR "/pontoon", prog.filePath(BridgeName())));
        port = testutil::WritePontoonRegistry(prog.path());
        testutil::WriteAll(prog.filePath("ports.ini"), "[Ports]\r\n"); // no serial port at all
        testutil::WriteAll(prog.filePath("Kovin.ini"),
                           "[Eingang]\r\nPORT=" + QByteArray::number(port) + "\r\n");
        qputenv("XDG_CONFIG_HOME", prog.filePath("cfg").toLocal8Bit());
        qputenv("PONTOON_BLE_SCRIPT", prog.filePath("script").toLocal8Bit());
        qputenv("KOVIN_COMPORT_TABLE", prog.filePath("ports.ini").toLocal8Bit());
    }
    void TearDown() override {
        if (inputWindows.Link) inputWindows.Link->Bridge().StopBridge();
        inputWindows = {};
        TableWindow = nullptr;
        qunsetenv("PONTOON_BLE_SCRIPT");
        qunsetenv("KOVIN_COMPORT_TABLE");
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    void start(const QByteArray& script, bool windowBoxes = false) {
        testutil::WriteAll(prog.filePath("script"), script);
        inputWindows = CreateInputWindows(nullptr);
        if (!windowBoxes) inputWindows.Link->Inform = [this](const QString& text) { messages << text; };
        inputWindows.Input->btnTcpOnClick();
    }
    // Lets `n` more pump ticks pass.
    void ticks(int n) {
        const int until = inputWindows.Input->Link().Pump().BridgeTicks() + n;
        ASSERT_TRUE(testutil::WaitFor(
            [&] { return inputWindows.Input->Link().Pump().BridgeTicks() >= until; }, 60000));
    }
    bool dataArrived() {
        return testutil::WaitFor([] { return MeasuredValues.Present[chO2] && MeasuredValues.Present[chCO]; },
                                 30000);
    }
};

TEST_F(BridgePath, OneDeviceDeliversLinesThatAreRecordedAndBridgeOffEndsIt) {
    start("device VX2400AB mldp\n" + DataEvent + DataEvent + DataEvent);
    EXPECT_EQ(inputWindows.Input->EditComport->currentText(), "Tcp");
    EXPECT_FALSE(inputWindows.Input->EditComport->isEnabled());
    EXPECT_TRUE(testutil::ReadAll(prog.filePath("Kovin.ini")).contains("TCP_ACTIVE=1"));

    ASSERT_TRUE(dataArrived());
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chO2], 20.9);
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chCO], 125);
    EXPECT_EQ(inputWindows.Input->Link().Pump().BridgeState(), TInputPump::BridgeData);
    EXPECT_EQ(DeviceType, TDeviceType::VX2400);
    EXPECT_EQ(inputWindows.Input->cmbListVX2400->currentText(), "KRVX-2400");
    EXPECT_TRUE(inputWindows.Console->Client.IsConnected());
    EXPECT_TRUE(inputWindows.Console->Memo1->toPlainText().contains(" :-> TCP_CMD_GET_DATA"));

    // The values the bridge brought are recorded like any others.
    const QString table = prog.filePath("messung.dbf");
    {
        TFormdaten* window = recording::Start(table, 1);
        ASSERT_TRUE(window);
        recording::Stop(window);
    }
    TDbfTable t;
    t.Open(table, true);
    ASSERT_GE(t.RecordCount(), 1);
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("O2").AsFloat(), 20.9);

    inputWindows.Input->btnTcpOffClick();
    EXPECT_FALSE(inputWindows.Input->Link().Pump().BridgeActive());
    EXPECT_FALSE(inputWindows.Console->Client.IsConnected());
    EXPECT_EQ(inputWindows.Input->EditComport->currentText(), "non");
    EXPECT_TRUE(inputWindows.Input->EditComport->isEnabled());
    EXPECT_TRUE(testutil::WaitFor([] { return BridgePid() == 0; }, 10000));
    EXPECT_TRUE(messages.isEmpty());
}

// A USB analyser set up while bridge mode is on is read beside the bridge, after "TCP
// Off", and at the next start, which resumes both from the stored settings.
TEST_F(BridgePath, SerialPortSetUpBesideBridgeModeIsReadThenAndAfterARestart) {
    testutil::PtyPair pty;
    ASSERT_TRUE(pty.Start());
    // A KQ310 (10C4:830F, serial 0001) whose port is COM5.
    const testutil::FakeUsbDevice usb =
        testutil::MakeFakeUsbDevice(prog.path(), "1-3", "10c4", "830f", "0001", pty.Near());
    ASSERT_FALSE(usb.Tty.isEmpty());
    usb.UseAsCom(5);
    struct Restore {
        ~Restore() { testutil::ForgetFakeUsb(); }
    } restore;
    testutil::RawEnd analyser(pty.Far());
    ASSERT_TRUE(analyser.IsOpen());
    // Each time a new O2 value is sent, the parser has it and the lamp is lit.
    double o2 = 15.0;
    auto readsTheAnalyser = [&](const char* when) {
        SCOPED_TRACE(when);
        o2 += 0.5;
        analyser.Send("051G " + QByteArray::number(o2, 'f', 1) + " \r");
        EXPECT_TRUE(testutil::WaitFor([&] {
            return MeasuredValues.Present[chO2] && MeasuredValues.Values[chO2] == o2 &&
                   InputLink->DataActive();
        })) << MeasuredValues.Values[chO2];
        EXPECT_EQ(inputWindows.Input->LabelStatus->text(), "RS232 OK");
    };

    start("device VX2400AB mldp\n");
    ASSERT_TRUE(inputWindows.Link->BridgeActive());
    auto box = testutil::ClickInNextModal("OK");
    inputWindows.Input->ElPBtKQ310Click();
    ASSERT_TRUE(box->Seen);
    EXPECT_EQ(box->Text, "KQ310 gefunden\nCom: 5\nmit 9600 baud\ngespeichert");
    EXPECT_TRUE(inputWindows.Link->BridgeActive());
    const QByteArray stored = testutil::ReadAll(prog.filePath("Kovin.ini"));
    EXPECT_TRUE(stored.contains("TCP_ACTIVE=1")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("COMPORT=5")) << stored.toStdString();
    readsTheAnalyser("beside bridge mode");

    inputWindows.Input->btnTcpOffClick();
    EXPECT_FALSE(inputWindows.Link->BridgeActive());
    EXPECT_TRUE(testutil::WaitFor([] { return BridgePid() == 0; }, 10000));
    readsTheAnalyser("after TCP Off");

    // The next start: bridge mode and the port, as stored.
    inputWindows = {};
    ResetInputState();
    inputWindows = CreateInputWindows(nullptr);
    inputWindows.Link->Inform = [this](const QString& text) { messages << text; };
    EXPECT_TRUE(inputWindows.Link->BridgeActive());
    EXPECT_TRUE(inputWindows.Link->Pump().Serial()->Active());
    readsTheAnalyser("after a restart in bridge mode");
    inputWindows.Input->btnTcpOffClick();
    readsTheAnalyser("after TCP Off once more");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(BridgePath, NoDeviceFoundGivesTheFailureOnceAndNon) {
    start("# nothing in range\n");
    ASSERT_TRUE(testutil::WaitFor([this] { return !messages.isEmpty(); }, 30000));
    EXPECT_EQ(messages, QStringList{NoDevice});
    EXPECT_FALSE(inputWindows.Input->Link().Pump().BridgeActive());
    EXPECT_EQ(inputWindows.Input->EditComport->currentText(), "non");
    EXPECT_TRUE(inputWindows.Input->EditComport->isEnabled());
    EXPECT_TRUE(testutil::WaitFor([] { return BridgePid() == 0; }, 10000));
    ticks(20);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(BridgePath, SeveralDevicesAskOnceForTheChoice) {
    start("device VX2400AB mldp\ndevice VX2401CD mldp\n" + DataEvent);
    ASSERT_TRUE(testutil::WaitFor(
        [this] { return inputWindows.Input->Link().Pump().BridgeState() == TInputPump::BridgeChoose; },
        30000));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("Bitte Gerät auswählen.")});
    ASSERT_EQ(inputWindows.Input->cmbListVX2400->count(), 2);
    EXPECT_EQ(inputWindows.Input->cmbListVX2400->itemText(0), "KRVX-2400");
    EXPECT_EQ(inputWindows.Input->cmbListVX2400->itemText(1), "KRVX-2401");
    EXPECT_EQ(inputWindows.Input->cmbListVX2400->currentIndex(), -1); // nothing chosen yet
    EXPECT_EQ(inputWindows.Input->cmbListVX2400->currentText(), "  ");
    ticks(70); // the machine waits for the user without a time-out and asks no more
    EXPECT_EQ(inputWindows.Input->Link().Pump().BridgeState(), TInputPump::BridgeChoose);
    EXPECT_EQ(messages.size(), 1);

    inputWindows.Input->cmbListVX2400->setCurrentIndex(1);
    inputWindows.Input->cmbListVX2400Change();
    EXPECT_EQ(inputWindows.Input->Link().Pump().BridgeState(), TInputPump::BridgeAwaitSelection);
    ASSERT_TRUE(dataArrived());
    EXPECT_EQ(inputWindows.Input->Link().Pump().BridgeState(), TInputPump::BridgeData);
    EXPECT_TRUE(inputWindows.Console->Memo1->toPlainText().contains("-> TCP_CMD_SET_DEVICE|KRVX-2401|"));
    // A choice outside the waiting state sends nothing.
    const QString before = inputWindows.Console->Memo1->toPlainText();
    inputWindows.Input->cmbListVX2400->setCurrentIndex(0);
    inputWindows.Input->cmbListVX2400Change();
    EXPECT_FALSE(inputWindows.Console->Memo1->toPlainText().mid(before.size()).contains("SET_DEVICE"));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(BridgePath, KilledBridgeIsReportedOnceAndItsValuesGoAtOnce) {
    start("device VX2400AB mldp\n" + DataEvent);
    ASSERT_TRUE(dataArrived());
    const pid_t pid = BridgePid();
    ASSERT_NE(pid, 0);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(testutil::WaitFor([this] { return !messages.isEmpty(); }, 10000));
    EXPECT_FALSE(inputWindows.Input->Link().Pump().BridgeActive());
    EXPECT_FALSE(MeasuredValues.Present[chO2]); // cleared with the loss, not by the age
    EXPECT_EQ(TicksSinceData, DataTimeoutTicks);
    ticks(10);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(inputWindows.Input->EditComport->currentText(), "non");
}

TEST_F(BridgePath, RecordingGoesOnEmptyWhileTheBoxAboutTheLossIsOpen) {
    // A box before the loss would hold the test inside it: it is closed and fails the test.
    auto early = testutil::AnswerNextModal(
        [](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        },
        60000);
    start("device VX2400AB mldp\n" + DataEvent, true); // the window's own boxes this time
    ASSERT_TRUE(dataArrived()) << early->Text.toStdString();
    ASSERT_FALSE(early->Seen) << early->Text.toStdString();
    testutil::CancelModalAnswers();
    const QString table = prog.filePath("messung.dbf");
    TFormdaten* window = recording::Start(table, 2);
    ASSERT_TRUE(window);
    int atLoss = -1;
    int whileOpen = -1;
    // The box stays open until three more records are in.
    auto box = testutil::AnswerNextModal(
        [&](QWidget* w) {
            atLoss = window->Table->RecordCount();
            auto* poll = new QTimer(w);
            QObject::connect(poll, &QTimer::timeout, w, [&, w] {
                if (window->Table->RecordCount() < atLoss + 3) return;
                whileOpen = window->Table->RecordCount();
                if (auto* d = qobject_cast<QDialog*>(w)) d->accept();
            });
            poll->start(50);
        },
        30000);
    ::kill(BridgePid(), SIGKILL);
    ASSERT_TRUE(testutil::WaitFor([&] { return whileOpen >= 0; }, 30000));
    EXPECT_TRUE(box->Seen);
    EXPECT_TRUE(box->Text.startsWith("Bluetooth Server: ")) << box->Text.toStdString();
    recording::Stop(window);
    recording::ExpectNothingAfter(table, atLoss);
}

// The bridge is ended by name, whoever started it: a bridge of another name (here the
// plain "pontoon" of another test) must keep running when this process ends its own.
TEST(BridgeName, EndingTheBridgeLeavesABridgeOfAnotherNameRunning) {
    testutil::PontoonProcess other;
    ASSERT_TRUE(other.Start());
    TBridgeClient client;
    EXPECT_EQ(client.Program(), BridgeName());
    client.StopBridge();
    testutil::LineClient line;
    ASSERT_TRUE(line.Connect(other.Port()));
    EXPECT_EQ(line.Ask("TCP_CMD_GET_STATE"), "0|");
}

TEST(BridgeConsole, RequestsWithoutConnectionSaySo) {
    TInputLink input(nullptr);
    TFormTCP console(input);
    for (auto click : {&TFormTCP::btnGetStatusClick, &TFormTCP::btnScanClick}) {
        const QString before = console.Memo1->toPlainText();
        (console.*click)();
        const QString added = console.Memo1->toPlainText().mid(before.size());
        EXPECT_TRUE(added.contains("Keine Verbindung zum Bluetooth Server")) << added.toStdString();
    }
}

} // namespace
