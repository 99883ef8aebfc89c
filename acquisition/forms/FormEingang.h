#pragma once
// The input window: the analyser's port, the device type, the log, and the timer of
// the 100 ms input pump it holds.
#include "acquisition/forms/FormVariables.h"
#include "acquisition/link/InputPump.h"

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
    TInputPump Pump;
    bool UseDongle = false;
    QString BleName;
    QString BleMac;
    QStringList BleNames, BleMacs;
    bool BridgeActive = false;
    int BridgeState = 1;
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

    static const QStringList DeviceNames;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

};


