/*
 * Tests the serial port wrapper against a pseudo terminal that the table named by
 * KOVIN_COMPORT_TABLE lists as number 12, then tests how ComPortTable and FindUsbComPort number
 * devices in /dev and /sys trees built in temporary folders. A port needs SetPort, Open and then
 * Setup before it is active. A failed call sets Error, and a later successful write clears it.
 */
#include "acquisition/link/Serial.h"
#include "platform/ComPortTable.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

using testutil::PtyPair;

namespace {

// Each test gets a fresh pseudo terminal, and the table written for number 12 points at it.
// TearDown unsets the variable so no later test reads this table.
struct SerialFixture : ::testing::Test {
    PtyPair pty;
    void SetUp() override {
        ASSERT_TRUE(pty.Start());
        qputenv("KOVIN_COMPORT_TABLE", pty.WriteTable(12).toLocal8Bit());
    }
    void TearDown() override { qunsetenv("KOVIN_COMPORT_TABLE"); }
};

TEST_F(SerialFixture, OpenSetupReadWriteAndExclusive) {
    TSerial s;
    s.SetPort(12);
    EXPECT_TRUE(s.PortExists());
    EXPECT_EQ(s.InQueueCount(), 0); // not active: no system call
    EXPECT_EQ(s.ReadChar(), 0);
    s.SetNoErrorChar(true);
    s.Open();
    ASSERT_FALSE(s.Error()) << s.LastErrorText().toStdString();
    EXPECT_FALSE(s.Active());
    s.Setup();
    ASSERT_TRUE(s.Active());
    EXPECT_FALSE(s.Error());
    // Setup sets 9600 baud with no flow control and XON and XOFF limits of 512 and 1536, which the
    // test reads back from Dcb and the handle.
    EXPECT_EQ(s.Dcb().XonLim, 512);
    EXPECT_EQ(s.Dcb().XoffLim, 1536);
    EXPECT_EQ(s.Handle()->baudRate(), 9600);
    EXPECT_EQ(s.Handle()->flowControl(), QSerialPort::NoFlowControl);
    // Held by us: neither listed nor openable by a second object.
    TSerial other;
    other.SetPort(12);
    // While s holds the port, a second object neither lists it nor opens it. After s closes it,
    // the port is listed again.
    EXPECT_FALSE(other.PortExists());
    other.Open();
    EXPECT_TRUE(other.Error());
    // Open on an active port is refused and leaves it working.
    s.Open();
    EXPECT_TRUE(s.Error());
    EXPECT_TRUE(s.Active());

    testutil::RawEnd far(pty.Far());
    far.Send("O2 20.9\r");
    // The wait covers all eight bytes, the CR included. Once Read takes them, the empty queue
    // makes ReadChar answer 0.
    ASSERT_TRUE(testutil::WaitFor([&] { return s.InQueueCount() == 8; }));
    EXPECT_TRUE(s.CharReady());
    char buf[16];
    EXPECT_EQ(s.Read(buf, 8), 8);
    EXPECT_EQ(QByteArray(buf, 8), "O2 20.9\r");
    EXPECT_EQ(s.ReadChar(), 0);
    s.WriteString("W904\r");
    EXPECT_FALSE(s.Error());
    EXPECT_EQ(far.ReceiveUntil("W904\r"), "W904\r");
    // A pseudo terminal has no modem lines: the call fails, the port stays usable.
    s.SetDtr(true);
    s.SetRts(true);
    // The DTR and RTS fields read 1 even though the pseudo terminal rejects both calls and Error
    // is set.
    EXPECT_EQ(s.Dcb().fDtrControl, 1);
    EXPECT_EQ(s.Dcb().fRtsControl, 1);
    EXPECT_TRUE(s.Error());
    EXPECT_TRUE(s.Active());
    s.WriteChar('x');
    EXPECT_FALSE(s.Error());
    EXPECT_EQ(far.ReceiveUntil("x"), "x");
    s.Close();
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(other.PortExists());
}

TEST_F(SerialFixture, MissingPortAndUnpluggedDevice) {
    TSerial none;
    none.SetPort(13);
    EXPECT_FALSE(none.PortExists());
    none.Open();
    EXPECT_TRUE(none.Error());

    TSerial s;
    s.SetPort(12);
    s.Open();
    s.Setup();
    ASSERT_TRUE(s.Active());
    pty.Stop();
    // Stopping the pseudo terminal removes the device under the open port. The wait ends at a lost
    // port or a negative count, or after 2000 ms. After that the count reads 0 and writes fail.
    testutil::WaitFor([&] { return s.InQueueCount() < 0 || s.Lost(); }, 2000);
    EXPECT_TRUE(s.Lost());
    EXPECT_EQ(s.InQueueCount(), 0);
    s.WriteString("W904\r");
    EXPECT_TRUE(s.Error());
    s.Close();
    // Back again under the same name: it opens.
    ASSERT_TRUE(pty.Start());
    // With a new pseudo terminal at the same path, Open and Setup work again and Lost is cleared.
    s.Open();
    s.Setup();
    EXPECT_TRUE(s.Active());
    EXPECT_FALSE(s.Lost());
}

// The file pins COM1 to the absent /dev/ttyS9. The rest are numbered from 2 as seen here: ttyACM0,
// then ttyS0, then ttyUSB0 under its serial/by-id name. ttyS1, with type 0, and ttyprintk get no
// number, so 5 is empty.
TEST(ComPortTable, NumbersStayWithTheirDevices) {
    QTemporaryDir dir;
    const QString dev = dir.filePath("dev"), sys = dir.filePath("sys");
    QDir().mkpath(dev);
    for (const char* t : {"ttyS0", "ttyS1", "ttyUSB0", "ttyACM0", "ttyprintk"}) {
        QDir().mkpath(sys + "/class/tty/" + t);
        testutil::WriteAll(dev + "/" + t, "");
    }
    testutil::WriteAll(sys + "/class/tty/ttyS0/type", "4\n");
    testutil::WriteAll(sys + "/class/tty/ttyS1/type", "0\n"); // a placeholder without hardware
    QDir().mkpath(dev + "/serial/by-id");
    QFile::link(dev + "/ttyUSB0", dev + "/serial/by-id/usb-Silicon_Labs_CP2103-if00-port0");
    const QString file = dir.filePath("comports.ini");
    testutil::WriteAll(file, "[Ports]\r\nCOM1=/dev/ttyS9\r\n");
    ComPortTable table(file, false, dev, sys);
    table.Refresh();
    EXPECT_EQ(table.DevicePath(1), "/dev/ttyS9"); // kept although absent
    EXPECT_EQ(table.DevicePath(2), dev + "/ttyACM0");
    EXPECT_EQ(table.DevicePath(3), dev + "/ttyS0");
    EXPECT_EQ(table.DevicePath(4), dev + "/serial/by-id/usb-Silicon_Labs_CP2103-if00-port0");
    EXPECT_EQ(table.DevicePath(5), "");
    // The adapter comes back as ttyUSB1: same number through its stable name.
    QFile::remove(dev + "/serial/by-id/usb-Silicon_Labs_CP2103-if00-port0");
    testutil::WriteAll(dev + "/ttyUSB1", "");
    QFile::link(dev + "/ttyUSB1", dev + "/serial/by-id/usb-Silicon_Labs_CP2103-if00-port0");
    // The stable name now leads to ttyUSB1, which gets number 4. ttyUSB0, asked with false, gets
    // 0, and a table built with true as second argument gives 0 to an unlisted node.
    EXPECT_EQ(table.NumberOf(dev + "/ttyUSB1", true), 4);
    EXPECT_EQ(table.NumberOf(dev + "/ttyUSB0", false), 0);
    ComPortTable fixed(file, true, dev, sys);
    EXPECT_EQ(fixed.NumberOf(dev + "/ttyUSB7", true), 0);
}

TEST(FindUsbComPort, WalksSysfsWithoutCase) {
    QTemporaryDir dir;
    const QString sys = dir.filePath("sys"), dev = dir.filePath("dev");
    // Each fake device holds lower-case hex IDs and a serial file. Its tty sits either straight
    // under the interface or under a tty subfolder, as ttyACM0 does.
    auto device = [&](const QString& name, const char* vid, const char* pid, const char* serial,
                      const QString& ttyPath) {
        const QString d = sys + "/bus/usb/devices/" + name;
        QDir().mkpath(d + "/" + ttyPath);
        testutil::WriteAll(d + "/idVendor", QByteArray(vid) + "\n");
        testutil::WriteAll(d + "/idProduct", QByteArray(pid) + "\n");
        testutil::WriteAll(d + "/serial", QByteArray(serial) + "\n");
    };
    device("1-1", "10c4", "ea60", "0001", "1-1:1.0/ttyUSB0");
    device("1-2", "10c4", "8b06", "0001", "1-2:1.0/ttyUSB1");
    device("1-3", "10c4", "830f", "0002", "1-3:1.0/ttyUSB2");
    device("1-4", "10c4", "8310", "0001", "1-4:1.0/tty/ttyACM0");
    const QString table = dir.filePath("ports.ini");
    testutil::WriteAll(
        table, ("[Ports]\r\nCOM3=" + dev + "/ttyUSB1\r\nCOM12=" + dev + "/ttyACM0\r\n").toLocal8Bit());
    qputenv("KOVIN_COMPORT_TABLE", table.toLocal8Bit());
    // Upper-case IDs still match, and the number comes from the table: 3 for ttyUSB1 and 12 for
    // ttyACM0.
    EXPECT_EQ(FindUsbComPort("10C4", "8B06", "0001", sys, dev), 3);
    EXPECT_EQ(FindUsbComPort("10C4", "8310", "0001", sys, dev), 12);
    EXPECT_EQ(FindUsbComPort("10C4", "830F", "0001", sys, dev), 0); // serial number differs
    EXPECT_EQ(FindUsbComPort("10C4", "EA60", "0001", sys, dev), 0); // no number in a fixed table
    // This test has no fixture TearDown, so it unsets the variable itself.
    qunsetenv("KOVIN_COMPORT_TABLE");
}

} // namespace
