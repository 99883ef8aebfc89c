#pragma once
// The input window: the analyser's port, the device type, the log, and the timer of
// the 100 ms input pump it holds.
#include "acquisition/forms/FormVariables.h"
#include "acquisition/link/InputPump.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class TFormDongle;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TSerial;
class TStrHolder;

class TFormEingang : public QDialog {
    Q_OBJECT
public:
    // `dongle`: the Bluetooth LE USB adapter, none where the program has none.
    explicit TFormEingang(TFormDongle* dongle = nullptr, QWidget* parent = nullptr);
    ~TFormEingang() override;

    // Components, named as the language files know them.
    QComboBox* EditComport;
    QComboBox* EditGeraet;
    QComboBox* EditBaudrate;
    QLabel* LabelStatus;
    QLabel* LabelInfoAuswahl;
    QPushButton* BTSave;
    QPlainTextEdit* Memo1;
    QCheckBox* cbStop;
    QToolButton* BtExit;
    QToolButton* BtHilfe;
    QTimer* Timer1;
    TStrHolder* T;
    QGroupBox* GroupManual;
    QGroupBox* GroupUsb;
    QGroupBox* GroupBle;
    QPushButton* BtIntegralDownload;
    QPushButton* ElPBtKQ310;
    QPushButton* btnVX2400Download;
    QPushButton* btnTcpOn;
    QPushButton* btnTcpOff;
    QPushButton* btnVX240Bluetooth;
    QComboBox* cmbListVX2400;

    // The pump holds the analyser's port and which input path is active: serial,
    // adapter, or bridge with its state machine.
    TInputPump Pump;
    TSerial* Serial() const { return Pump.Serial(); }
    QString BleName;
    QString BleMac;
    QStringList BleNames, BleMacs;

    void OpenPort();
    void ClosePort();
    void ScanComPorts();
    void ClearMeasurement();
    void AddLog(const QString& Line);
    void LoadSettings();
    void SaveSettings();

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer1Timer();
    void EditComportChange();
    void EditGeraetChange();
    void EditBaudrateChange();
    void BTSaveClick();
    void BtHilfeClick();
    void BtExitClick();
    void ElPBtKQ310Click();
    void BtIntegralDownloadClick();
    void btnVX2400DownloadClick();
    void btnVX240BluetoothClick();
    void cmbListVX2400Change();
    void btnTcpOnClick();
    void btnTcpOffClick();

    static const QStringList DeviceNames;
    // The window's size where the screen has room for it.
    static constexpr int DesignWidth = 715;
    static constexpr int DesignHeight = 571;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    struct UsbModel {
        QString ProductId;
        int BaudRate;
        QString BaudEntry;
        int GeraetIndex;
        QString ModelText;
        QString NotFound;
    };
    void usbSetup(const UsbModel& model);
    // The status label tells the port's real state: "RS232 OK" while it is open, else
    // the text of how it came to be closed.
    void setPortStatus(const QString& whenClosed);
    void showPortStatus();
    QString FClosedStatus;
    // Centred on the screen and no larger than it, at every showing the same place.
    void place();
    QRect FPlace;
    QRect FPlacedOn;
    void reconnectSavedAnalyser();
    void setSetupButtonsEnabled(bool on);
    void saveSettingsShown();
    // The label restored from the settings at start (already a label, not a name).
    QString FRestoredLabel;
    bool FScanning = false;
};
