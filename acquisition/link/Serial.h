#pragma once
// The program's wrapper of a serial port, addressed by its COM number (see
// ComPortTable for how numbers map to devices). Failures are reported only through
// Error and Active; nothing raises and nothing is shown.
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QString>

class QSerialPort;

// A new port's rate.
inline constexpr int DefaultSerialBaud = 9600;

// The settings record the port is configured from; kept between calls so that
// SetRts/SetDtr edit what Setup built.
struct TDcb {
    uint32_t DCBlength = 0;
    uint32_t BaudRate = 0;
    // Flag word.
    bool fBinary = false, fParity = false, fOutxCtsFlow = false, fOutxDsrFlow = false;
    uint8_t fDtrControl = 0; // 0 disabled, 1 enabled, 2 handshake
    bool fDsrSensitivity = false, fTXContinueOnXoff = false, fOutX = false, fInX = false;
    bool fErrorChar = false, fNull = false;
    uint8_t fRtsControl = 0; // 0 disabled, 1 enabled, 2 handshake
    bool fAbortOnError = false;
    uint16_t XonLim = 0, XoffLim = 0;
    uint8_t ByteSize = 0, Parity = 0, StopBits = 0;
    char XonChar = 0, XoffChar = 0, ErrorChar = 0, EofChar = 0, EvtChar = 0;
};

class TSerial {
public:
    TSerial();
    ~TSerial();
    TSerial(const TSerial&) = delete;
    TSerial& operator=(const TSerial&) = delete;

    // Open and configured (set by Setup, cleared by Close).
    bool Active() const { return FActive; }
    // The last Open, Setup, SetRts, SetDtr or Write failed.
    bool Error() const { return FError; }
    // The device Open obtained and Close has not let go yet; none before.
    QSerialPort* Handle() const { return FHandle; }
    // The settings callers choose: COM number, rate, and no replacement of faulty bytes.
    int Port() const { return FPort; }
    void SetPort(int port) { FPort = port; }
    int Baud() const { return FBaud; }
    void SetBaud(int baud) { FBaud = baud; }
    bool NoErrorChar() const { return FNoErrorChar; }
    void SetNoErrorChar(bool on) { FNoErrorChar = on; }
    // The rest keeps its defaults: 8 data bits, no parity, one stop bit, no flow control.
    uint16_t DataBits() const { return FDataBits; }
    uint16_t Parity() const { return FParity; }
    uint16_t StopBits() const { return FStopBits; }
    uint8_t Handshake() const { return FHandshake; }
    int InQueueSize() const { return FInQueueSize; }
    int OutQueueSize() const { return FOutQueueSize; }
    uint32_t XonLimBase() const { return FXonLimBase; }
    const TDcb& Dcb() const { return FDcb; }

    bool PortExists() const;
    void Open();
    void Setup();
    void Write(const char* buffer, int count);
    void WriteString(const QByteArray& text);
    void WriteChar(char c);
    int Read(char* buffer, int count);
    char ReadChar();
    int InQueueCount();
    bool CharReady();
    void SetRts(bool on);
    void SetDtr(bool on);
    void Close();

    // The device went away while open (unplugged, or the far end of a pseudo terminal
    // closed). The port then delivers nothing until it is closed and opened again.
    bool Lost() const { return FLost; }
    // The system's reason for the last failure, for the log.
    QString LastErrorText() const { return FErrorText; }
    // The device path COM `port` stands for (empty when none).
    static QString DeviceForPort(int port);

private:
    // False when a setting or a modem line was refused; Error is set only for the settings.
    bool applyDcb();
    void noteFailure();
    void dropHandle();
    bool FActive = false;
    bool FError = false;
    QSerialPort* FHandle = nullptr;
    int FPort = 1;
    int FBaud = DefaultSerialBaud;
    uint16_t FDataBits = 8;
    uint16_t FParity = 0;
    uint16_t FStopBits = 0;
    uint8_t FHandshake = 0;
    int FInQueueSize = 2048;
    int FOutQueueSize = 2048;
    bool FNoErrorChar = true;
    uint32_t FXonLimBase = 0;
    TDcb FDcb;
    bool FLost = false;
    QString FErrorText;
};

// How opening a port went.
enum class TPortOpen { NoPort, Opened, OpenFailed, SetupFailed };

// The one way this program opens a port: COM `port` at `baud` with no error character,
// set up, `greeting` written when given, then DTR and RTS on. A port outside 1..99 is
// none. On failure the port is left closed.
TPortOpen OpenSerialPort(TSerial& serial, int port, int baud, const QByteArray& greeting = {});

// Where USB serial devices are looked for: the sysfs mount and the device folder, unless
// the environment names others (KOVIN_SYSFS_ROOT, KOVIN_DEV_ROOT), which is how a
// fixture stands in for the system's devices.
QString DefaultSysfsRoot();
QString DefaultDevRoot();

// Every analyser's USB cable and the Bluetooth LE USB adapter: Silicon Labs chips with
// the serial number 0001.
inline const QString UsbVendorId = QStringLiteral("10C4");
inline const QString UsbSerialNo = QStringLiteral("0001");

// COM number (1..99) of the serial device of a USB device with these identifiers
// (compared without case), 0 when there is none. `sysfsRoot` is the sysfs mount.
int FindUsbComPort(const QString& Vid, const QString& Pid, const QString& SerialNo,
                   const QString& sysfsRoot = DefaultSysfsRoot(), const QString& devRoot = DefaultDevRoot());
