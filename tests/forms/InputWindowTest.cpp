/*
 * Runs the data-input window against a pseudo-terminal that appears as COM5. It checks how bytes
 * from the port become log lines and measured values, and how the data age clears stale values
 * once. It also checks how ports that fail or are held by another process are reported, how the
 * [Eingang] section is read and saved, and how the log limit, close prompt, translated status and
 * centring behave. The fixture gives each test a fresh folder, reset settings and empty value
 * sets, and builds the windows only in create(), after settings() has written the file. Most tests
 * stop Timer1 and call tick(), so each pump step happens at a known point.
 */
#include "acquisition/app/Startup.h"
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/Formlang.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Serial.h"
#include "platform/IniFile.h"

#include "tests/support/FormVariable.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testutil::ClickInNextModal;
using testutil::PtyPair;

namespace {

// Members are destroyed in reverse order, so the holder process and the window set go before the
// pseudo-terminal and the folder; TearDown also ends both explicitly.
struct InputWindow : ::testing::Test {
    QTemporaryDir prog;
    PtyPair pty;
    TInputWindows windows;
    // A second process of this test binary that keeps COM5 open; only the held-port test starts
    // it.
    QProcess holder;

    void SetUp() override {
        // The pseudo-terminal must exist as COM5 before create() scans the ports; a fatal failure
        // here stops the test before its body runs.
        ASSERT_TRUE(pty.StartAsCom(5));
        // Points the program paths into the temporary folder, so Kovin.ini is read and written
        // there.
        InitProgramPaths(prog.filePath("kovin"));
        // Settings and both value sets are global and outlive a test, so each is reset here to
        // keep one test's values out of the next.
        ResetSettingsToInitial();
        MeasuredValues.Clear();
        PendingValues.Clear();
    }
    void TearDown() override {
        // Killed only if a test started it; the wait is bounded at 5000 ms so a stuck process
        // cannot hang teardown.
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(5000);
        }
        // Destroys the windows here, while the pseudo-terminal and the folder still exist.
        windows = {};
    }
    // Replaces the whole file with one [Eingang] section; the caller's lines follow the header
    // unchanged, so they must bring their own CR LF endings.
    void settings(const QByteArray& eingang) {
        testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\n" + eingang);
    }
    // The window reads Kovin.ini while it is created, so settings() has to come first for its
    // values to count.
    void create() { windows = CreateInputWindows(nullptr); }
    // One pump tick, run by hand with the window's own timer held.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            windows.Input->Timer1Timer();
            windows.Input->Timer1->stop(); // the handler starts it again; here the test counts the ticks
        }
    }
    // Splitting on LF gives one empty string for an empty memo, so an empty log has size 1; the
    // stop test checks the plain text instead.
    QStringList log() const { return windows.Input->Memo1->toPlainText().split('\n'); }
};

TEST_F(InputWindow, LinesFromThePortReachTheMeasurementSet) {
    settings("Comport=5\r\nGeraet=3\r\nBaudrate=9600\r\n");
    create();
    // With Comport=5 the list shows "Com5" and the port opens at once; Geraet=3 gives
    // TDeviceType::Hvl80.
    EXPECT_EQ(windows.Input->EditComport->currentText(), "Com5");
    EXPECT_EQ(windows.Input->LabelStatus->text(), "RS232 OK");
    EXPECT_EQ(DeviceType, TDeviceType::Hvl80);
    testutil::RawEnd analyser(pty.Far());
    EXPECT_EQ(analyser.ReceiveUntil(" "), " "); // the blank written after opening
    windows.Input->show();
    // LF and TAB never reach a line; CR LF ends one line; bytes 0x80-0xFF stay.
    analyser.Send("051G 20.9 \r\n052G\t  9,85 \r\n\xC4nderung \xB0\r");
    // The CO2 value comes from the second line, so once it is present both lines are parsed:
    // "20.9" gives 20.9 for O2, and "\t  9,85" loses its TAB and reads the comma as a decimal
    // point, giving 9.85.
    ASSERT_TRUE(testutil::WaitFor([] { return MeasuredValues.Present[chCO2]; }));
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chO2], 20.9);
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chCO2], 9.85);
    ASSERT_TRUE(testutil::WaitFor([&] { return log().size() >= 3; }));
    // The third line ends with a bare CR, which also ends a line; the TAB of the second line is
    // gone, leaving two spaces.
    EXPECT_EQ(log(), (QStringList{"051G 20.9 ", "052G  9,85 ", QStringLiteral("Änderung °")}));
    // The close command reaches the analyser.
    windows.Input->Link().LeavePort();
    // Leaving the port writes W904 and CR to the analyser before the port is closed, so the far
    // end receives it.
    EXPECT_EQ(analyser.ReceiveUntil("W904\r"), "W904\r");
    EXPECT_EQ(windows.Input->Link().StatusText(), "RS232 closed");
}

TEST_F(InputWindow, BurstIsTakenInSlicesOf4096WithoutLoss) {
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    // With the timer stopped only tick() reads the queue, so each slice can be counted.
    windows.Input->Timer1->stop();
    windows.Input->show();
    QByteArray burst;
    // Each line is "041G ", the number right-justified to six places and " \r": 13 bytes, so 500
    // lines make 6500 bytes, more than one 4096-byte slice.
    for (int i = 0; i < 500; ++i)
        burst += QByteArray("041G ") + QByteArray::number(100 + i).rightJustified(6) + " \r";
    ASSERT_GT(burst.size(), 4096);
    testutil::RawEnd analyser(pty.Far());
    analyser.Send(burst);
    // The first tick must see the whole burst queued, or the remainder after it would not be a
    // fixed number.
    ASSERT_TRUE(testutil::WaitFor(
        [&] { return windows.Input->Link().Pump().Serial()->InQueueCount() == burst.size(); }));
    tick();
    // One tick takes at most 4096 bytes: 6500 − 4096 = 2404 stay queued, and the second tick takes
    // them all.
    EXPECT_EQ(windows.Input->Link().Pump().Serial()->InQueueCount(), burst.size() - 4096);
    tick();
    EXPECT_EQ(windows.Input->Link().Pump().Serial()->InQueueCount(), 0);
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 500);
    // mid(5) skips the "041G " prefix and trimmed() drops the padding, so line i must hold 100 +
    // i, in order and with none lost.
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(lines[i].mid(5).trimmed(), QString::number(100 + i));
    // The last line, 100 + 499 = 599, is the value left in the channel.
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chTG], 599);
}

TEST_F(InputWindow, DataAgeClearsOnceAndStops) {
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    windows.Input->Timer1->stop();
    for (TDeviceType type : {TDeviceType::Hvl80, TDeviceType::Hvl3300}) {
        DeviceType = type;
        // The silence limit in ticks is 1200 for the Hvl3300 type and 100 for Hvl80.
        const int limit = type == TDeviceType::Hvl3300 ? 1200 : 100;
        TicksSinceData = 0;
        MeasuredValues.Present[chO2] = true;
        // One tick short of the limit the values are still present and the age has counted every
        // tick.
        tick(limit - 1);
        EXPECT_TRUE(MeasuredValues.Present[chO2]) << StoredDeviceType(type);
        EXPECT_EQ(TicksSinceData, limit - 1);
        // The tick that reaches the limit clears the values.
        tick();
        EXPECT_FALSE(MeasuredValues.Present[chO2]) << StoredDeviceType(type);
        EXPECT_EQ(TicksSinceData, limit);
        MeasuredValues.Present[chO2] = true; // stale values the silence already cleared once
        // At the limit the age stops counting, so further ticks neither raise it nor clear again.
        tick(5);
        EXPECT_EQ(TicksSinceData, limit);
        EXPECT_TRUE(MeasuredValues.Present[chO2]) << "cleared twice for type " << StoredDeviceType(type);
    }
    // Without an input path the age stands still.
    windows.Input->Link().LeavePort();
    // Any start value shows the age holds: 200 ticks without a port leave it at 3.
    TicksSinceData = 3;
    tick(200);
    EXPECT_EQ(TicksSinceData, 3);
}

TEST_F(InputWindow, StopDropsLinesButTheAgeRunsOn) {
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    windows.Input->Timer1->stop();
    windows.Input->show();
    // With Stop checked, lines are still taken from the port but are neither logged nor parsed.
    windows.Input->cbStop->setChecked(true);
    testutil::RawEnd analyser(pty.Far());
    analyser.Send("051G 20.9 \r051G 20.8 \r");
    // Two lines of 11 bytes each, so 22 bytes means both are queued before the tick.
    ASSERT_TRUE(
        testutil::WaitFor([&] { return windows.Input->Link().Pump().Serial()->InQueueCount() == 22; }));
    // A tick that only drops lines still counts as silence: the age goes from 7 to 8.
    TicksSinceData = 7;
    tick();
    EXPECT_FALSE(MeasuredValues.Present[chO2]);
    // The plain text rather than log(), since an empty log splits into one empty line.
    EXPECT_TRUE(windows.Input->Memo1->toPlainText().isEmpty());
    EXPECT_EQ(TicksSinceData, 8);
    // Dropped bytes leave nothing half-read in the line buffer for the next tick.
    EXPECT_TRUE(windows.Input->Link().Pump().LineBuffer().isEmpty());
}

TEST_F(InputWindow, PortThatDoesNotOpenShowsErrorAndInitError) {
    settings("Comport=7\r\nGeraet=3\r\n");
    // The file's bytes before creation show later that neither the failed scan nor the failed open
    // writes settings.
    const QByteArray before = testutil::ReadAll(prog.filePath("Kovin.ini"));
    create();
    // COM7 is not listed: nothing is chosen and nothing opens, without a box.
    EXPECT_EQ(windows.Input->EditComport->currentIndex(), -1);
    // Without a chosen port the status is "Init-Error" and no message box is shown.
    EXPECT_EQ(windows.Input->LabelStatus->text(), "Init-Error");
    // COM5 is listed, but its device is gone by the time the user chooses it.
    pty.Stop();
    windows.Input->EditComport->setCurrentText("Com5");
    // The box is modal and blocks, so the click on "OK" has to be armed before the call that opens
    // it.
    auto box = ClickInNextModal("OK");
    windows.Input->EditComportChange();
    EXPECT_EQ(box->Title, "Fehler");
    EXPECT_EQ(
        box->Text,
        QStringLiteral("Fehler beim Öffnen der Schnittstelle  COM5\nÄndern Sie bitte die Schnittstelle im "
                       "Menu\nSonderfunktionen Serielle Schnittstelle"));
    EXPECT_EQ(windows.Input->LabelStatus->text(), "Init-Error");
    // The failed choice leaves Kovin.ini byte for byte as it was.
    EXPECT_EQ(testutil::ReadAll(prog.filePath("Kovin.ini")), before);
}

TEST_F(InputWindow, PortHeldByAnotherProcessIsNotListedAndDoesNotOpen) {
    // Another program holds COM5: this binary again, running only the holder below.
    holder.setProgram(QCoreApplication::applicationFilePath());
    // These gtest flags make the child process run just the disabled holder test.
    holder.setArguments(
        {"--gtest_also_run_disabled_tests", "--gtest_filter=PortHolder.DISABLED_HoldsCom5UntilKilled"});
    holder.start();
    // Waits up to 10000 ms for the holder's marker line, so the port is open in the other process
    // before the window scans.
    ASSERT_TRUE(
        testutil::WaitFor([&] { return holder.readAllStandardOutput().contains("held COM5"); }, 10000));
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    EXPECT_EQ(windows.Input->EditComport->findText("Com5"), -1); // not listed while held
    EXPECT_EQ(windows.Input->LabelStatus->text(), "Init-Error");
    // The configured port is not open either.
    EXPECT_FALSE(windows.Input->Link().Pump().Serial()->Active());
    holder.kill();
    holder.waitForFinished(5000);
    // Free again: a new scan lists it and choosing it opens it, stale lock or not.
    windows.Input->ScanComPorts();
    ASSERT_NE(windows.Input->EditComport->findText("Com5"), -1);
    windows.Input->EditComport->setCurrentText("Com5");
    windows.Input->EditComportChange();
    EXPECT_EQ(windows.Input->LabelStatus->text(), "RS232 OK");
}

TEST_F(InputWindow, SettingsSectionRoundTrips) {
    settings("VX2400_NAME=\r\nVX2400_MAC=\r\nHOST=bridge.local\r\nPORT=30005\r\nComport=5\r\nGeraet="
             "6\r\nBaudrate=19200\r\n"
             "TCP_ACTIVE=0\r\n");
    create();
    EXPECT_EQ(Baud, 19200);
    EXPECT_EQ(windows.Input->EditBaudrate->currentText(), "1200 Baud");
    // Baudrate=19200 reaches the opened port itself, not only the global.
    ASSERT_TRUE(windows.Input->Link().Pump().Serial()->Active());
    EXPECT_EQ(windows.Input->Link().Pump().Serial()->Handle()->baudRate(), 19200);
    EXPECT_EQ(windows.Input->Link().Pump().BridgeHost(), "bridge.local");
    EXPECT_EQ(windows.Input->Link().Pump().BridgePort(), 30005);
    windows.Input->show();
    // Geraet=6 shows as "HVL MiraNT" in the device list once the window is shown.
    EXPECT_EQ(windows.Input->EditGeraet->currentText(), "HVL MiraNT");
    windows.Input->SaveSettings();
    IniFile ini(prog.filePath("Kovin.ini"));
    // Values are saved as text: port 5, device 6, 19200 baud and TCP_ACTIVE 0.
    EXPECT_EQ(ini.ReadString("Eingang", "COMPORT", ""), "5");
    EXPECT_EQ(ini.ReadString("Eingang", "GERAET", ""), "6");
    EXPECT_EQ(ini.ReadString("Eingang", "Baudrate", ""), "19200");
    EXPECT_EQ(ini.ReadString("Eingang", "TCP_ACTIVE", ""), "0");
    EXPECT_EQ(ini.ReadString("Eingang", "HOST", ""), "bridge.local"); // only read, never written
    // "non" is stored as -1.
    windows.Input->EditComport->setCurrentText("non");
    windows.Input->EditComportChange();
    windows.Input->SaveSettings();
    EXPECT_EQ(ini.ReadString("Eingang", "COMPORT", ""), "-1");
}

TEST_F(InputWindow, MissingSettingsGiveDefaultsAndNoPort) {
    create();
    // With no settings file every value falls back: port -1, Hvl80, 9600 baud, bridge localhost on
    // port 30000.
    EXPECT_EQ(ComPort, -1);
    EXPECT_EQ(DeviceType, TDeviceType::Hvl80);
    EXPECT_EQ(Baud, 9600);
    EXPECT_EQ(windows.Input->Link().Pump().BridgeHost(), "localhost");
    EXPECT_EQ(windows.Input->Link().Pump().BridgePort(), 30000);
    EXPECT_EQ(windows.Input->LabelStatus->text(), "Init-Error"); // no box without a chosen port
    // "non" is the last entry of the port list, and the scanned Com5 is listed too.
    EXPECT_EQ(windows.Input->EditComport->itemText(windows.Input->EditComport->count() - 1), "non");
    EXPECT_NE(windows.Input->EditComport->findText("Com5"), -1);
}

TEST_F(InputWindow, UnpluggedDeviceIsReportedAndReopens) {
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    windows.Input->Timer1->stop();
    {
        // This analyser end exists only inside the block, so it is gone before the device is
        // removed.
        testutil::RawEnd analyser(pty.Far());
        analyser.Send("051G 20.9 \r");
        ASSERT_TRUE(testutil::WaitFor([&] {
            // With the timer stopped, each wait step ticks by hand for the port to be read.
            tick();
            return MeasuredValues.Present[chO2];
        }));
    }
    // The removed device is noticed on a later tick, which sets the status to "RS232 closed".
    pty.Stop();
    ASSERT_TRUE(testutil::WaitFor([&] {
        tick();
        return windows.Input->LabelStatus->text() == "RS232 closed";
    }));
    tick(100); // the age runs on and clears the stale values
    EXPECT_FALSE(MeasuredValues.Present[chO2]);
    // A new device alone does not reopen the port; choosing Com5 again in the list does.
    ASSERT_TRUE(pty.Start());
    windows.Input->EditComport->setCurrentText("Com5");
    windows.Input->EditComportChange(); // the user chooses the port again
    EXPECT_EQ(windows.Input->LabelStatus->text(), "RS232 OK");
    testutil::RawEnd analyser(pty.Far());
    analyser.Send("051G 20.5 \r");
    ASSERT_TRUE(testutil::WaitFor([&] {
        tick();
        return MeasuredValues.Present[chO2];
    }));
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chO2], 20.5);
}

TEST_F(InputWindow, LineWithoutCarriageReturnStopsGrowing) {
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    windows.Input->Timer1->stop();
    testutil::RawEnd analyser(pty.Far());
    // The LF is dropped and no CR comes, so 6000 bytes arrive for one line.
    analyser.Send(QByteArray(3000, 'x') + "\n" + QByteArray(3000, 'y')); // LF only, never CR
    ASSERT_TRUE(testutil::WaitFor([&] {
        tick();
        // The queue drains while the line buffer stops at MaxLineLength instead of growing by all
        // 6000 bytes.
        return windows.Input->Link().Pump().Serial()->InQueueCount() == 0 &&
               windows.Input->Link().Pump().LineBuffer().size() == MaxLineLength;
    }));
    analyser.Send("\r051G 20.9 \r"); // the next CR ends the overlong line; the next line is whole
    ASSERT_TRUE(testutil::WaitFor([&] {
        tick();
        return MeasuredValues.Present[chO2];
    }));
    EXPECT_DOUBLE_EQ(MeasuredValues.Values[chO2], 20.9);
}

TEST_F(InputWindow, LogKeeps501Lines) {
    create();
    // 502 lines against a limit of 501: the oldest, "1", is removed.
    for (int i = 1; i <= 502; ++i)
        windows.Input->AddLog(QString::number(i));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 501);
    EXPECT_EQ(lines.first(), "2");
    EXPECT_EQ(lines.last(), "502");
}

TEST_F(InputWindow, CloseAsksToSaveAndNoKeepsTheButton) {
    settings("Comport=5\r\nGeraet=3\r\n");
    create();
    windows.Input->show();
    // Choosing a device other than the stored one enables the save button.
    windows.Input->EditGeraet->setCurrentIndex(0);
    windows.Input->EditGeraetChange();
    ASSERT_TRUE(windows.Input->BTSave->isEnabled());
    // Closing asks first; "Nein" keeps the stored Geraet=3 and leaves the button enabled.
    auto box = ClickInNextModal("&Nein");
    windows.Input->close();
    EXPECT_EQ(box->Text, "Neue Einstellungen speichern ?");
    EXPECT_TRUE(windows.Input->BTSave->isEnabled());
    EXPECT_EQ(IniFile(prog.filePath("Kovin.ini")).ReadString("Eingang", "Geraet", ""), "3");
    windows.Input->show();
    // "Ja" saves the choice: the first list entry is stored as 1 and the button is disabled.
    ClickInNextModal("&Ja");
    windows.Input->close();
    EXPECT_FALSE(windows.Input->BTSave->isEnabled());
    EXPECT_EQ(IniFile(prog.filePath("Kovin.ini")).ReadString("Eingang", "Geraet", ""), "1");
}

TEST_F(InputWindow, StatusTellsThePortAlsoAfterTranslation) {
    // The shipped German language file carries "RS232 OK" for the status label.
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(prog.path());
    // Copies the shipped German file into the working folder, from which the setting's GERMAN.LNG
    // name is read.
    ASSERT_TRUE(QFile::copy(KOVIN_BIN_DIR "/Deu_Kovin.lng", prog.filePath("Deu_Kovin.lng")));
    testutil::WriteAll(prog.filePath("Kovin.ini"),
                       "[Main]\r\nLanguagefile=GERMAN.LNG\r\n[Eingang]\r\nComport=-1\r\nGeraet=3\r\n");
    // Clearing the flag makes the language file load again for this test.
    LanguageLoaded = false;
    auto lang = std::make_unique<TFormlang>();
    const testutil::FormVariable langVariable(Formlang, lang.get());
    // Cleared so the test binary's own arguments are not taken as language switches.
    lang->CommandLine.clear();
    create();
    // Shown, hidden and shown again: the language file is applied at each showing.
    auto reshow = [this] {
        windows.Input->show();
        windows.Input->hide();
        windows.Input->show();
        return windows.Input->LabelStatus->text();
    };
    // With port "non" the status stays "Init-Error" at every showing, although the file's text for
    // the label is "RS232 OK".
    EXPECT_EQ(reshow(), "Init-Error"); // the port "non"
    windows.Input->EditComport->setCurrentText("Com5");
    windows.Input->EditComportChange();
    EXPECT_EQ(reshow(), "RS232 OK");
    auto box = ClickInNextModal("OK");
    windows.Input->BtIntegralDownload->click(); // no such analyser: the scan closed the port
    EXPECT_TRUE(box->Seen);
    EXPECT_FALSE(windows.Input->Link().Pump().Serial()->Active());
    // The scan closed the port, and later showings keep that status.
    EXPECT_EQ(windows.Input->LabelStatus->text(), "RS232 closed");
    EXPECT_EQ(reshow(), "RS232 closed");
    windows.Input->EditComport->setCurrentText("Com5");
    windows.Input->EditComportChange();
    windows.Input->btnTcpOnClick(); // without a bridge client nothing more happens
    EXPECT_FALSE(windows.Input->Link().Pump().Serial()->Active());
    EXPECT_EQ(reshow(), "RS232 closed");
    // The windows go before the manager they were translated with; the load flag and the working
    // folder are put back for later tests.
    windows.Input->hide();
    windows = {};
    lang.reset();
    LanguageLoaded = false;
    QDir::setCurrent(oldCwd);
}

TEST_F(InputWindow, CentredOnTheScreenFromTheFirstShowing) {
    create();
    for (int showing = 1; showing <= 2; ++showing) {
        windows.Input->show();
        // Waits until the window is exposed, so the frame geometry is the real one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.Input.get()));
        const QPoint centre = windows.Input->screen()->availableGeometry().center();
        // Within the window frame's margins.
        EXPECT_LE((windows.Input->frameGeometry().center() - centre).manhattanLength(), 4)
            << "showing " << showing;
        // Moved off centre and hidden, so the second showing must centre it again.
        windows.Input->move(10, 10);
        windows.Input->hide();
    }
}

// Disabled, so a normal run skips it; the held-port test runs it in a child process, which is
// killed before the 60-second sleep ends.
TEST(PortHolder, DISABLED_HoldsCom5UntilKilled) {
    TSerial s;
    s.SetPort(5);
    s.Open();
    ASSERT_FALSE(s.Error());
    std::printf("held COM5\n");
    // Flushed so the marker reaches the parent's pipe at once rather than when the buffer fills.
    std::fflush(stdout);
    QThread::sleep(60);
}

} // namespace
