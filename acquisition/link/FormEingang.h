#pragma once
// The input window: the analyser's port, the device type, the 100 ms input pump that
// cuts the received bytes into lines for the parsers, the data age and the log.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TSerial;
class TStrHolder;

// Process-wide values of the input module.
extern int ComPort;          // COM number of the analyser's port; -1 none
extern int Baud;             // rate for OpenPort
extern int DataTimeoutTicks; // 1200 for device type 1, else 100
// Far beyond any analyser line; characters past it are dropped until the next CR.
inline constexpr int MaxLineLength = 4096;

class TFormEingang : public QDialog {
    Q_OBJECT
public:
    explicit TFormEingang(QWidget* parent = nullptr);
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

    TSerial* Serial = nullptr;
    QString LineBuffer;
    bool UseDongle = false;
    QString BleName;
    QString BleMac;
    QStringList BleNames, BleMacs;
    bool BridgeActive = false;
    int BridgeState = 1;
    int BridgeTicks = 0;
    QStringList BridgeDevices;
    QString BridgeHost;
    int BridgePort = 30000;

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

    // The age step of the pump: counts up to the time-out and clears the sets once there.
    void AgeStep();

    static const QStringList DeviceNames;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void pumpSerial();
    void handOver(const QString& line);
    bool FLossShown = false;
};

extern TFormEingang* FormEingang;
