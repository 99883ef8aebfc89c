#include "platform/LibUsbCp210xGpio.h"

#include "platform/LibUsbControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool readNumber(const QString& path, int& value) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    value = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok, 10);
    return ok;
}

} // namespace

LibUsbCp210xGpio::LibUsbCp210xGpio(std::unique_ptr<UsbControl> usb, QString sysfsRoot)
    : FUsb(std::move(usb)), FSysfsRoot(std::move(sysfsRoot)) {}

Cp210xGpio& LibUsbCp210xGpio::System() {
    static LibUsbCp210xGpio instance(std::make_unique<LibUsbControl>());
    return instance;
}

bool LibUsbCp210xGpio::FindUsbDevice(const QString& ttyDevice, int& bus, int& address) const {
    // /dev/serial/by-id/... and other links lead to the tty's own node first.
    const QString node = QFileInfo(ttyDevice).canonicalFilePath();
    if (node.isEmpty()) return false;
    const QString name = QFileInfo(node).fileName();
    const QString classEntry = FSysfsRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device");
    QString dir = QFileInfo(classEntry).canonicalFilePath();
    const QString top = QFileInfo(FSysfsRoot).canonicalFilePath();
    // The device folder of a USB serial port lies below its interface, which lies
    // below the USB device: the first folder upwards with a bus and device number.
    while (!dir.isEmpty() && dir.startsWith(top) && dir != top) {
        if (readNumber(dir + QStringLiteral("/busnum"), bus) &&
            readNumber(dir + QStringLiteral("/devnum"), address))
            return true;
        const QString parent = QFileInfo(dir).path();
        if (parent == dir) break;
        dir = parent;
    }
    return false;
}

bool LibUsbCp210xGpio::Transfer(const QString& ttyDevice, uint8_t requestType, uint16_t value, uint16_t index,
                                QByteArray& data) {
    int bus = 0, address = 0;
    if (!FUsb || !FindUsbDevice(ttyDevice, bus, address) || !FUsb->Open(bus, address)) return false;
    const bool ok = FUsb->ControlTransfer(requestType, VendorRequest, value, index, data);
    FUsb->Close();
    return ok;
}

bool LibUsbCp210xGpio::GetPartNumber(const QString& ttyDevice, uint8_t& partNumber) {
    QByteArray data(1, '\0');
    if (!Transfer(ttyDevice, DeviceToHost, GetPartNumberValue, 0, data) || data.size() != 1) return false;
    partNumber = uint8_t(data.at(0));
    return true;
}

bool LibUsbCp210xGpio::WriteLatch(const QString& ttyDevice, uint16_t mask, uint16_t latch) {
    // The request carries eight lines: the latch in the high byte, the mask in the low.
    const uint16_t index = uint16_t((latch & 0xFF) << 8 | (mask & 0xFF));
    QByteArray none;
    return Transfer(ttyDevice, HostToDevice, WriteLatchValue, index, none);
}
