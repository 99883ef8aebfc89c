#pragma once
// A USB serial converter as sysfs shows it, in a folder of the test's own: the
// device's idVendor, idProduct and serial, its interface with the tty below it, and
// the tty in a dev folder as a link to a pty's end.
#include <QByteArray>
#include <QString>

namespace testutil {

struct FakeUsbDevice {
    QString SysfsRoot; // for KOVIN_SYSFS_ROOT (`folder`/sys)
    QString DevRoot;   // for KOVIN_DEV_ROOT (`folder`/dev)
    QString Tty;       // DevRoot/<tty>; empty when the link could not be made
    // Writes a COM port table below the folder mapping COM`com` to Tty; returns its path.
    QString WriteTable(int com) const;
    // The program finds its USB devices, and COM`com`, here from now on (the table
    // written, KOVIN_COMPORT_TABLE, KOVIN_SYSFS_ROOT and KOVIN_DEV_ROOT set).
    void UseAsCom(int com) const;
};

// The program looks for its devices in the system's places again.
void ForgetFakeUsb();

// `device` is the sysfs name of the USB device ("1-3"), `vendor` and `product` the ids
// in lower-case hex as the kernel writes them.
FakeUsbDevice MakeFakeUsbDevice(const QString& folder, const QString& device, const QByteArray& vendor,
                                const QByteArray& product, const QByteArray& serial, const QString& ptyEnd,
                                const QString& tty = QStringLiteral("ttyUSB0"));

} // namespace testutil
