#pragma once
// Control transfers to one USB device, found by bus number and device address: the
// seam right above the operating system's USB access.
#include <cstdint>
#include <QByteArray>

class UsbControl {
public:
    virtual ~UsbControl() = default;
    // Opens the device; false when it is not there or may not be opened.
    virtual bool Open(int bus, int address) = 0;
    // One control transfer on the open device. For a transfer to the host `data` is
    // resized to the bytes received; false on any failure.
    virtual bool ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                 QByteArray& data) = 0;
    virtual void Close() = 0;
};
