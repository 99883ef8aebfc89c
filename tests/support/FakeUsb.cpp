/*
 * Builds a fake USB serial device as a folder tree and points the program at it through
 * environment variables: MakeFakeUsbDevice lays out the files, UseAsCom writes the COM table and
 * sets KOVIN_COMPORT_TABLE, KOVIN_SYSFS_ROOT and KOVIN_DEV_ROOT, and ForgetFakeUsb unsets all
 * three.
 */
#include "tests/support/FakeUsb.h"

#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testutil {

FakeUsbDevice MakeFakeUsbDevice(const QString& folder, const QString& device, const QByteArray& vendor,
                                const QByteArray& product, const QByteArray& serial, const QString& ptyEnd,
                                const QString& tty) {
    FakeUsbDevice d;
    d.SysfsRoot = folder + "/sys";
    d.DevRoot = folder + "/dev";
    const QString usb = d.SysfsRoot + "/bus/usb/devices/" + device;
    // The interface folder is named after the device with ":1.0", for example 1-3/1-3:1.0/ttyUSB0.
    QDir().mkpath(usb + "/" + device + ":1.0/" + tty);
    WriteAll(usb + "/idVendor", vendor + "\n");
    WriteAll(usb + "/idProduct", product + "\n");
    WriteAll(usb + "/serial", serial + "\n");
    QDir().mkpath(d.DevRoot);
    // QFile::link fails when the name already exists, and Tty then stays empty.
    if (QFile::link(ptyEnd, d.DevRoot + "/" + tty)) d.Tty = d.DevRoot + "/" + tty;
    return d;
}

QString FakeUsbDevice::WriteTable(int com) const {
    // The parent of DevRoot is `folder`, so com 3 with Tty /f/dev/ttyUSB0 writes
    // "COM3=/f/dev/ttyUSB0" into /f/ports.ini.
    const QString table = QFileInfo(DevRoot).path() + "/ports.ini";
    WriteAll(table, QStringLiteral("[Ports]\r\nCOM%1=%2\r\n").arg(com).arg(Tty).toLocal8Bit());
    return table;
}

void FakeUsbDevice::UseAsCom(int com) const {
    qputenv("KOVIN_COMPORT_TABLE", WriteTable(com).toLocal8Bit());
    qputenv("KOVIN_SYSFS_ROOT", SysfsRoot.toLocal8Bit());
    qputenv("KOVIN_DEV_ROOT", DevRoot.toLocal8Bit());
}

void ForgetFakeUsb() {
    qunsetenv("KOVIN_COMPORT_TABLE");
    qunsetenv("KOVIN_SYSFS_ROOT");
    qunsetenv("KOVIN_DEV_ROOT");
}

} // namespace testutil
