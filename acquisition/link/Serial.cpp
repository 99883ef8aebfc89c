#include "acquisition/link/Serial.h"

#include "platform/ComPortTable.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

namespace {

QSerialPort::Parity toQtParity(uint8_t p) {
    switch (p) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits toQtStopBits(uint8_t s) {
    switch (s) {
    case 1:
        return QSerialPort::OneAndHalfStop;
    case 2:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}

// Opens the device for reading and writing, exclusively (QSerialPort takes the
// port's lock file and sets the terminal exclusive).
std::unique_ptr<QSerialPort> openDevice(int port, QString* error) {
    const QString device = TSerial::DeviceForPort(port);
    if (device.isEmpty() || !QFileInfo::exists(device)) {
        if (error) *error = QStringLiteral("no device for COM%1").arg(port);
        return nullptr;
    }
    auto sp = std::make_unique<QSerialPort>();
    sp->setPortName(QFileInfo(device).canonicalFilePath());
    if (!sp->open(QIODevice::ReadWrite)) {
        if (error) *error = sp->errorString();
        return nullptr;
    }
    return sp;
}

} // namespace

TSerial::TSerial() = default;

TSerial::~TSerial() {
    dropHandle();
}

QString TSerial::DeviceForPort(int port) {
    return ComPortTable::Instance().DevicePath(port);
}

bool TSerial::PortExists() const {
    auto sp = openDevice(FPort, nullptr);
    if (!sp) return false;
    sp->close();
    return true;
}

void TSerial::dropHandle() {
    if (FHandle) {
        FHandle->close();
        delete FHandle;
        FHandle = nullptr;
    }
}

void TSerial::noteFailure() {
    FError = true;
    if (FHandle) {
        FErrorText = FHandle->errorString(); // a lost device was noted by the error signal
        FHandle->clearError();
    }
}

void TSerial::Open() {
    FError = false;
    if (FActive) {
        FError = true;
        return;
    }
    dropHandle();
    FLost = false;
    auto sp = openDevice(FPort, &FErrorText);
    if (!sp) {
        FError = true;
    } else {
        // The driver decides its own queue sizes here; the request is only remembered.
        sp->setReadBufferSize(0);
        FHandle = sp.release();
        // A device that went away reports read errors (a pseudo terminal whose far end
        // closed) or a resource error (an unplugged adapter). The handle is closed then,
        // so its notifier does not spin; the port stays FActive until Close.
        QSerialPort* h = FHandle;
        QObject::connect(h, &QSerialPort::errorOccurred, h, [this, h](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::ReadError && e != QSerialPort::ResourceError) return;
            FLost = true;
            FErrorText = h->errorString();
            QMetaObject::invokeMethod(
                h, [h] { h->close(); }, Qt::QueuedConnection);
        });
    }
    FXonLimBase = uint32_t(FInQueueSize);
}

void TSerial::Setup() {
    FDcb.DCBlength = 28;
    FDcb.BaudRate = uint32_t(FBaud);
    FDcb.ByteSize = uint8_t(FDataBits);
    FDcb.Parity = uint8_t(FParity);
    FDcb.StopBits = uint8_t(FStopBits);
    FDcb.XonChar = 0x11;
    FDcb.XoffChar = 0x13;
    FDcb.XonLim = uint16_t(FXonLimBase / 4);
    FDcb.XoffLim = uint16_t(FXonLimBase - FXonLimBase / 4);
    FDcb.ErrorChar = '?';
    FDcb.EofChar = 0x1A;
    FDcb.EvtChar = 0;
    FDcb.fBinary = true;
    FDcb.fParity = FParity != 0;
    FDcb.fOutxCtsFlow = FHandshake == 2;
    FDcb.fOutxDsrFlow = FHandshake == 3;
    FDcb.fDtrControl = FHandshake == 3 ? 2 : 0;
    FDcb.fDsrSensitivity = FHandshake == 3;
    FDcb.fTXContinueOnXoff = false;
    FDcb.fOutX = FDcb.fInX = FHandshake == 1;
    FDcb.fErrorChar = !FNoErrorChar;
    FDcb.fNull = false;
    FDcb.fRtsControl = FHandshake == 2 ? 2 : 0;
    FDcb.fAbortOnError = false;
    FError = false;
    // Only the line settings decide; Setup asks for the modem lines to be off, which a
    // port without modem lines cannot refuse in any way that matters.
    applyDcb();
    if (!FError) {
        FActive = true;
    } else if (!FActive) {
        // A port that cannot be configured is released at once rather than held locked.
        dropHandle();
    }
}

bool TSerial::applyDcb() {
    if (!FHandle || !FHandle->isOpen()) {
        FError = true;
        return false;
    }
    bool ok = FHandle->setBaudRate(qint32(FDcb.BaudRate));
    ok = FHandle->setDataBits(QSerialPort::DataBits(FDcb.ByteSize)) && ok;
    ok = FHandle->setParity(toQtParity(FDcb.Parity)) && ok;
    ok = FHandle->setStopBits(toQtStopBits(FDcb.StopBits)) && ok;
    const QSerialPort::FlowControl flow = FDcb.fOutX ? QSerialPort::SoftwareControl
                                          : (FDcb.fOutxCtsFlow || FDcb.fRtsControl == 2)
                                              ? QSerialPort::HardwareControl
                                              : QSerialPort::NoFlowControl;
    ok = FHandle->setFlowControl(flow) && ok;
    if (!ok) {
        noteFailure();
        return false;
    }
    // DTR and RTS follow the control fields: on when enabled. A pseudo terminal has no
    // modem lines and refuses; that is reported in FError but leaves the port usable.
    bool lines = true;
    if (flow != QSerialPort::HardwareControl)
        lines = FHandle->setRequestToSend(FDcb.fRtsControl == 1) && lines;
    lines = FHandle->setDataTerminalReady(FDcb.fDtrControl == 1) && lines;
    if (!lines) {
        FErrorText = FHandle->errorString();
        FHandle->clearError();
    }
    return lines;
}

void TSerial::Write(const char* buffer, int count) {
    FError = false;
    if (!FHandle || !FHandle->isOpen() || FLost) {
        FError = true;
        return;
    }
    qint64 written = 0;
    while (written < count) {
        const qint64 w = FHandle->write(buffer + written, count - written);
        if (w < 0) {
            noteFailure();
            return;
        }
        written += w;
    }
    // Synchronous, as the callers expect: the bytes are on their way when this returns.
    while (FHandle->bytesToWrite() > 0) {
        if (!FHandle->waitForBytesWritten(1000)) {
            noteFailure();
            return;
        }
    }
}

void TSerial::WriteString(const QByteArray& text) {
    Write(text.constData(), int(text.size()));
}

void TSerial::WriteChar(char c) {
    Write(&c, 1);
}

int TSerial::Read(char* buffer, int count) {
    if (!FActive || !FHandle || !FHandle->isOpen() || count <= 0) return 0;
    const qint64 n = FHandle->read(buffer, count);
    if (n < 0) {
        noteFailure();
        return 0;
    }
    return int(n);
}

char TSerial::ReadChar() {
    char c = 0;
    Read(&c, 1);
    return c;
}

int TSerial::InQueueCount() {
    if (!FActive || !FHandle || !FHandle->isOpen() || FLost) return 0;
    // Take in what the driver holds now, without waiting.
    FHandle->waitForReadyRead(0);
    if (FHandle->error() == QSerialPort::TimeoutError) FHandle->clearError();
    if (FHandle->error() != QSerialPort::NoError) noteFailure();
    if (!FHandle->isOpen()) {
        FLost = true;
        return 0;
    }
    return int(std::min<qint64>(FHandle->bytesAvailable(), INT32_MAX));
}

bool TSerial::CharReady() {
    return InQueueCount() != 0;
}

void TSerial::SetRts(bool on) {
    if (!FActive) return;
    FDcb.fRtsControl = uint8_t((FDcb.fRtsControl & 2) | (on ? 1 : 0));
    FError = !applyDcb();
}

void TSerial::SetDtr(bool on) {
    if (!FActive) return;
    FDcb.fDtrControl = uint8_t((FDcb.fDtrControl & 2) | (on ? 1 : 0));
    FError = !applyDcb();
}

void TSerial::Close() {
    if (!FActive) return;
    dropHandle();
    FActive = false;
    FLost = false;
}

TPortOpen OpenSerialPort(TSerial& serial, int port, int baud, const QByteArray& greeting) {
    if (port < 1 || port > ComPortTable::MaxPort) return TPortOpen::NoPort;
    serial.SetPort(port);
    serial.SetBaud(baud);
    serial.SetNoErrorChar(true);
    serial.Open();
    if (serial.Error()) return TPortOpen::OpenFailed;
    serial.Setup();
    if (serial.Error()) return TPortOpen::SetupFailed;
    if (!greeting.isEmpty()) serial.WriteString(greeting);
    serial.SetDtr(true);
    serial.SetRts(true);
    return TPortOpen::Opened;
}

namespace {
QString rootFromEnvironment(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}
} // namespace

QString DefaultSysfsRoot() {
    return rootFromEnvironment("KOVIN_SYSFS_ROOT", QStringLiteral("/sys"));
}
QString DefaultDevRoot() {
    return rootFromEnvironment("KOVIN_DEV_ROOT", QStringLiteral("/dev"));
}

int FindUsbComPort(const QString& Vid, const QString& Pid, const QString& SerialNo, const QString& sysfsRoot,
                   const QString& devRoot) {
    auto readId = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    };
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    const QDir usb(sysfsRoot + QStringLiteral("/bus/usb/devices"));
    for (const QFileInfo& dev : usb.entryInfoList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const QString d = dev.absoluteFilePath();
        if (!same(readId(d + QStringLiteral("/idVendor")), Vid) ||
            !same(readId(d + QStringLiteral("/idProduct")), Pid) ||
            !same(readId(d + QStringLiteral("/serial")), SerialNo))
            continue;
        // The first interface of the device carries the serial port: <dev>:1.0.
        const QString name = dev.fileName();
        const QStringList intfDirs =
            QDir(d).entryList({name + QStringLiteral(":*.0")}, QDir::Dirs | QDir::System);
        for (const QString& intf : intfDirs) {
            const QString base = d + u'/' + intf;
            QStringList ttys = QDir(base).entryList({QStringLiteral("tty*")},
                                                    QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
            ttys.removeAll(QStringLiteral("tty"));
            // cdc-acm puts its ttyACMn below a "tty" folder.
            ttys +=
                QDir(base + QStringLiteral("/tty"))
                    .entryList({QStringLiteral("tty*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& t : ttys) {
                int n = 0;
                try {
                    n = ComPortTable::Instance().NumberOf(devRoot + u'/' + t, true);
                } catch (const IniFileError&) {
                    // a table that cannot be written gives this device no number
                }
                if (n >= 1 && n <= ComPortTable::MaxPort) return n;
            }
        }
    }
    return 0;
}
