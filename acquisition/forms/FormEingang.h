#pragma once
// The input window: shows the analyser input (port, device type, adapter and bridge)
// and sets it up through the link's operations; the log, and the timer of the 100 ms
// input pump.
#include "acquisition/forms/FormVariables.h"
#include "acquisition/link/InputLink.h"

#include <QDialog>
#include <QRect>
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
class TStrHolder;

class TFormEingang : public QDialog {
    Q_OBJECT
public:
    // Shows and sets up `link`, which outlives the window.
    explicit TFormEingang(TInputLink& link, QWidget* parent = nullptr);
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

    // The analyser input this window shows: its port, adapter and bridge, and the pump.
    TInputLink& Link() const { return FLink; }

    void ScanComPorts();
    void AddLog(const QString& Line);
    void SaveSettings();

    // Event handlers.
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

    // The window's size where the screen has room for it.
    static constexpr int DesignWidth = 715;
    static constexpr int DesignHeight = 571;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // Everything the link decides, shown in the window's controls.
    void showLink();
    void showPortResult(const TPortResult& r);
    void usbSetup(TUsbAnalyser analyser, const QString& modelText, const QString& notFound);
    void showSaveError(const QString& error);
    // Centred on the screen and no larger than it, at every showing the same place.
    void place();
    QRect FPlace;
    QRect FPlacedOn;
    void setSetupButtonsEnabled(bool on);
    void saveSettingsShown();
    TInputLink& FLink;
};
