#pragma once
// The CP210x GPIO latch as Linux's cp210x driver writes it for the parts it drives
// itself (it exports no gpiochip for a CP2103): vendor control requests on the chip's
// USB device, which is found from the tty through sysfs.
//   part number: type 0xC0, request 0xFF, value 0x370B, index 0, one byte in
//   write latch: type 0x40, request 0xFF, value 0x37E1, index latch << 8 | mask
// The caller needs write access to the device's USB node (the shipped udev rules).
#include "platform/Cp210xGpio.h"
#include "platform/UsbControl.h"

#include <memory>

class LibUsbCp210xGpio : public Cp210xGpio {
public:
    static constexpr uint8_t VendorRequest = 0xFF;
    static constexpr uint8_t HostToDevice = 0x40;
    static constexpr uint8_t DeviceToHost = 0xC0;
    static constexpr uint16_t GetPartNumberValue = 0x370B;
    static constexpr uint16_t WriteLatchValue = 0x37E1;

    explicit LibUsbCp210xGpio(std::unique_ptr<UsbControl> usb, QString sysfsRoot = QStringLiteral("/sys"));
    // The one instance on the system's USB devices.
    static Cp210xGpio& System();

    bool GetPartNumber(const QString& ttyDevice, uint8_t& partNumber) override;
    bool WriteLatch(const QString& ttyDevice, uint16_t mask, uint16_t latch) override;

    // Bus number and device address of the USB device that provides the tty; false
    // when the tty is no USB device's.
    bool FindUsbDevice(const QString& ttyDevice, int& bus, int& address) const;

private:
    bool Transfer(const QString& ttyDevice, uint8_t requestType, uint16_t value, uint16_t index,
                  QByteArray& data);

    std::unique_ptr<UsbControl> FUsb;
    QString FSysfsRoot;
};
