/*
 * Holds one libusb context for the object's lifetime and at most one open device handle. Open
 * finds a device by bus number and address, ControlTransfer sends one control request on it, and
 * Close releases it. Open closes any earlier handle first, so calls can repeat.
 */
#include "platform/LibUsbControl.h"

#include <libusb.h>

namespace {
constexpr unsigned TransferTimeoutMs = 1000;
}

LibUsbControl::LibUsbControl() {
    // A failed init leaves FContext null, so every later Open returns false and the destructor
    // skips libusb_exit.
    if (libusb_init(&FContext) != 0) FContext = nullptr;
}

LibUsbControl::~LibUsbControl() {
    Close();
    if (FContext) libusb_exit(FContext);
}

bool LibUsbControl::Open(int bus, int address) {
    Close();
    if (!FContext) return false;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(FContext, &list);
    if (count < 0) return false;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* d = list[i];
        if (libusb_get_bus_number(d) != bus || libusb_get_device_address(d) != address) continue;
        // Only the first device with a matching bus and address is tried; if opening fails,
        // FHandle stays null and Open reports false.
        if (libusb_open(d, &FHandle) != 0) FHandle = nullptr;
        break;
    }
    libusb_free_device_list(list, 1);
    return FHandle != nullptr;
}

bool LibUsbControl::ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                    QByteArray& data) {
    // wLength has 16 bits, so a buffer over 65535 bytes is refused before any transfer.
    if (!FHandle || data.size() > 0xFFFF) return false;
    const int n =
        libusb_control_transfer(FHandle, requestType, request, value, index,
                                data.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(data.data()),
                                uint16_t(data.size()), TransferTimeoutMs);
    if (n < 0) return false;
    // Device-to-host data shrinks to the bytes actually received; host-to-device data is left as
    // sent.
    if (requestType & LIBUSB_ENDPOINT_IN) data.resize(n);
    return true;
}

void LibUsbControl::Close() {
    if (FHandle) {
        libusb_close(FHandle);
        FHandle = nullptr;
    }
}
