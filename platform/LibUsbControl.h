#pragma once
// UsbControl through libusb-1.0. The kernel's driver stays bound: vendor requests to
// the device itself need no claimed interface, so the serial port keeps working.
#include "platform/UsbControl.h"

struct libusb_context;
struct libusb_device_handle;

class LibUsbControl : public UsbControl {
public:
    LibUsbControl();
    ~LibUsbControl() override;
    LibUsbControl(const LibUsbControl&) = delete;
    LibUsbControl& operator=(const LibUsbControl&) = delete;

    bool Open(int bus, int address) override;
    bool ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                         QByteArray& data) override;
    void Close() override;

private:
    libusb_context* FContext = nullptr;
    libusb_device_handle* FHandle = nullptr;
};
