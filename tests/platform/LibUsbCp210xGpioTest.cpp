// The CP210x GPIO over USB control requests: finding the USB device of a tty in a
// sysfs tree built here, the requests as the chip receives them (a recording stand-in
// at the USB seam), every way of failing, and the real libusb path where it can run.
#include "platform/LibUsbCp210xGpio.h"
#include "platform/LibUsbControl.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Transfer {
    int Bus, Address;
    uint8_t Type, Request;
    uint16_t Value, Index;
    qsizetype Length;
    bool operator==(const Transfer&) const = default;
};

class RecordingUsb : public UsbControl {
public:
    QList<Transfer>* Log;
    bool Openable = true;
    bool Succeeds = true;
    QByteArray Answer = QByteArray(1, '\x03');
    explicit RecordingUsb(QList<Transfer>* log) : Log(log) {}
    bool Open(int bus, int address) override {
        FBus = bus;
        FAddress = address;
        return Openable;
    }
    bool ControlTransfer(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                         QByteArray& data) override {
        Log->append({FBus, FAddress, type, request, value, index, data.size()});
        if (type & 0x80) data = Answer;
        return Succeeds;
    }
    void Close() override {}

private:
    int FBus = 0, FAddress = 0;
};

// sysfs as Linux lays out a usb-serial tty: class/tty/<name>/device leads into the
// interface below the USB device, which holds busnum and devnum.
struct GpioFixture : ::testing::Test {
    QTemporaryDir dir;
    QString sys, dev;
    QList<Transfer> log;
    void SetUp() override {
        sys = dir.filePath("sys");
        dev = dir.filePath("dev");
        const QString usb = sys + "/devices/pci0000:00/usb3/3-1";
        QDir().mkpath(usb + "/3-1:1.0/ttyUSB0/tty/ttyUSB0");
        testutil::WriteAll(usb + "/busnum", "3\n");
        // No USB device ever has address 200 (they go to 127), so the real path below
        // cannot reach a device of this machine.
        testutil::WriteAll(usb + "/devnum", "200\n");
        QDir().mkpath(sys + "/class/tty/ttyUSB0");
        ASSERT_TRUE(QFile::link(usb + "/3-1:1.0/ttyUSB0", sys + "/class/tty/ttyUSB0/device"));
        QDir().mkpath(sys + "/class/tty/ttyS0"); // a tty without a USB device
        QDir().mkpath(dev + "/serial/by-id");
        testutil::WriteAll(dev + "/ttyUSB0", "");
        testutil::WriteAll(dev + "/ttyS0", "");
        ASSERT_TRUE(QFile::link(dev + "/ttyUSB0", dev + "/serial/by-id/usb-Silicon_Labs_CP2103-if00-port0"));
    }
};

TEST_F(GpioFixture, RequestsGoToTheTtysUsbDevice) {
    auto usb = std::make_unique<RecordingUsb>(&log);
    LibUsbCp210xGpio gpio(std::move(usb), sys);
    uint8_t part = 0;
    ASSERT_TRUE(gpio.GetPartNumber(dev + "/serial/by-id/usb-Silicon_Labs_CP2103-if00-port0", part));
    EXPECT_EQ(part, 3);
    EXPECT_TRUE(gpio.WriteLatch(dev + "/ttyUSB0", 0x0002, 0x0002));
    EXPECT_TRUE(gpio.WriteLatch(dev + "/ttyUSB0", 0x00FF, 0x0000));
    EXPECT_EQ(log, (QList<Transfer>{{3, 200, 0xC0, 0xFF, 0x370B, 0x0000, 1},
                                    {3, 200, 0x40, 0xFF, 0x37E1, 0x0202, 0},
                                    {3, 200, 0x40, 0xFF, 0x37E1, 0x00FF, 0}}));
}

TEST_F(GpioFixture, EveryMissingPieceGivesFalse) {
    struct Case {
        const char* What;
        QString Device;
        bool Openable, Succeeds;
        QByteArray Answer;
        bool Asked;
    };
    const Case cases[] = {
        {"no such device node", dev + "/ttyUSB9", true, true, "\x03", false},
        {"a tty of no USB device", dev + "/ttyS0", true, true, "\x03", false},
        {"the USB device cannot be opened", dev + "/ttyUSB0", false, true, "\x03", false},
        {"the transfer fails", dev + "/ttyUSB0", true, false, "\x03", true},
        {"a short answer", dev + "/ttyUSB0", true, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        log.clear();
        auto usb = std::make_unique<RecordingUsb>(&log);
        usb->Openable = c.Openable;
        usb->Succeeds = c.Succeeds;
        usb->Answer = c.Answer;
        LibUsbCp210xGpio gpio(std::move(usb), sys);
        uint8_t part = 0;
        EXPECT_FALSE(gpio.GetPartNumber(c.Device, part));
        EXPECT_EQ(log.isEmpty(), !c.Asked);
    }
}

TEST_F(GpioFixture, RealLibusbFindsNoAbsentDevice) {
    LibUsbCp210xGpio gpio(std::make_unique<LibUsbControl>(), sys);
    uint8_t part = 0;
    EXPECT_FALSE(gpio.GetPartNumber(dev + "/ttyUSB0", part));
    EXPECT_FALSE(gpio.WriteLatch(dev + "/ttyUSB0", 2, 2));
}

} // namespace
