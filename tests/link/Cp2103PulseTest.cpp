// The GPIO pulse of the link down to the USB control requests the chip receives (a
// recording stand-in right above libusb), and on a real adapter where one is plugged in.
#include "acquisition/link/CommandLink.h"
#include "platform/LibUsbCp210xGpio.h"
#include "platform/UsbControl.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// One control transfer's setup fields. The defaulted == compares all four, so a recorded list can
// be checked against an expected list with a single EXPECT_EQ.
struct ControlRequest {
    uint8_t Type, Request;
    uint16_t Value, Index;
    bool operator==(const ControlRequest&) const = default;
};

// Fake UsbControl that records every control transfer in Log. Open succeeds only for bus 1,
// address 9, the pair written into the fake sysfs below, so a wrong device lookup makes the pulse
// fail.
class ChipAtUsbSeam : public UsbControl {
public:
    QList<ControlRequest>* Log;
    char PartNumber;
    ChipAtUsbSeam(QList<ControlRequest>* log, char part) : Log(log), PartNumber(part) {}
    bool Open(int bus, int address) override { return bus == 1 && address == 9; }
    bool ControlTransfer(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                         QByteArray& data) override {
        Log->append({type, request, value, index});
        // Bit 0x80 of the request type marks a device-to-host read. The 0xC0 request therefore
        // gets one byte holding PartNumber, while the 0x40 writes leave data alone.
        if (type & 0x80) data = QByteArray(1, PartNumber);
        return true;
    }
    void Close() override {}
};

TEST(Cp2103Pulse, ExactControlTransfers) {
    testutil::PtyPair pty;
    ASSERT_TRUE(pty.Start());
    // Points port 3 of the link's port table at the pty, so OpenLink(3, ...) opens it.
    qputenv("KOVIN_COMPORT_TABLE", pty.WriteTable(3).toLocal8Bit());
    // The pty's node stands for the adapter's tty: give it a USB device in sysfs.
    QTemporaryDir dir;
    const QString sys = dir.filePath("sys");
    const QString usb = sys + "/devices/usb1/1-4";
    QDir().mkpath(usb + "/1-4:1.0/ttyUSB0");
    testutil::WriteAll(usb + "/busnum", "1\n");
    testutil::WriteAll(usb + "/devnum", "9\n");
    // canonicalFilePath follows links to the real pty node, whose file name is the entry created
    // under class/tty.
    const QString name = QFileInfo(QFileInfo(pty.Near()).canonicalFilePath()).fileName();
    QDir().mkpath(sys + "/class/tty/" + name);
    // The device link leads into the interface directory below 1-4, whose busnum and devnum name
    // bus 1, device 9.
    ASSERT_TRUE(QFile::link(usb + "/1-4:1.0/ttyUSB0", sys + "/class/tty/" + name + "/device"));

    // Part 3 expects one read followed by two writes. Part 2 expects the read alone, and
    // PulseCp2103Gpio must return false.
    const struct {
        char Part;
        QList<ControlRequest> Expected;
    } cases[] = {
        {3, {{0xC0, 0xFF, 0x370B, 0}, {0x40, 0xFF, 0x37E1, 0x0202}, {0x40, 0xFF, 0x37E1, 0x0002}}},
        {2, {{0xC0, 0xFF, 0x370B, 0}}}, // not a CP2103: nothing written
    };
    for (const auto& c : cases) {
        QList<ControlRequest> log;
        // Each case gets a fresh log and seam. The seam is handed over by unique_ptr, and sys
        // serves as the sysfs root.
        LibUsbCp210xGpio gpio(std::make_unique<ChipAtUsbSeam>(&log, c.Part), sys);
        TFormRs232Lib link;
        link.SetGpio(&gpio);
        ASSERT_TRUE(link.OpenLink(3, 115200, ""));
        EXPECT_EQ(link.PulseCp2103Gpio(), c.Part == 3);
        EXPECT_EQ(log, c.Expected) << int(c.Part);
    }
    qunsetenv("KOVIN_COMPORT_TABLE");
}

TEST(Cp2103Pulse, OnARealAdapter) {
    // Cleared so OpenLink finds the real port and not a leftover pty table.
    qunsetenv("KOVIN_COMPORT_TABLE");
    const int port = FindUsbComPort("10C4", "8B06", "0001");
    // Skips rather than fails when no adapter with that vendor and product id is found (port 0).
    if (port == 0) GTEST_SKIP() << "not run: no Bluetooth LE USB adapter (10C4:8B06) is plugged in";
    TFormRs232Lib link;
    link.Silent = true;
    ASSERT_TRUE(link.OpenLink(port, 115200, "")) << link.LastError.toStdString();
    EXPECT_TRUE(link.PulseCp2103Gpio()) << "no access to the adapter's USB device (udev rules installed?)";
    link.CloseLink();
}

} // namespace
