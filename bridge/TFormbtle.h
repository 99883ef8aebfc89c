#pragma once
// The hidden form that holds the MLDP link: scan, open, the MLDP characteristics,
// notifications into the receive buffer `answer`.
//
// Every Bluetooth event reaches this form on the main thread (QtBluetooth and the
// scripted peripheral deliver there), as do the TCP requests that read `answer` and
// `bMldpReady`; so the buffer is never cut and appended at once.
#include "bridge/BleCharacteristic.h"
#include "bridge/BleDevice.h"
#include "bridge/BleManager.h"

#include <functional>
#include <QList>
#include <QString>
#include <QWidget>

using TCallbackDeviceList = std::function<void(const QList<BleDevicePtr>& ADevices)>;
using TCallbackSevicediscoveryList = std::function<void(const QList<BleServicePtr>& AServiceList)>;
using TCallbackReadCharacteristic = std::function<void(const QString& s)>;
using TCallbackdisconnect = std::function<void()>;

class TFormbtle : public QWidget {
public:
    static constexpr int AnswerLimit = 1024;
    static constexpr int WritePiece = 12;
    // How long `write` waits for the device to confirm the previous piece.
    static constexpr int WriteConfirmMs = 5000;

    TFormbtle();

    void BTinit(int Timeout, const TCallbackDeviceList& callback);
    void BTOpen(const BleDevicePtr& device, const TCallbackdisconnect& disconnect);
    void Init();
    bool BrowseDevices(int Timeout, const TCallbackDeviceList& callback);
    void DevicesDiscoveryLEEnd(const QList<BleDevicePtr>& ADevices);
    bool BrowseServices(const BleDevicePtr& device, const TCallbackSevicediscoveryList& service,
                        const TCallbackdisconnect& disconnect, const TCallbackReadCharacteristic& read);
    void ServiceDiscoveryLEEnd(const QList<BleServicePtr>& AServiceList);
    void CharacteristicRead(const BleCharacteristicPtr& characteristic, int status);
    void CharacteristicWrite(const BleCharacteristicPtr& characteristic, int status);
    void OnDisconnect();
    bool write(const QString& text);

    // Appends received text to `answer`. A piece that does not fit is dropped with
    // its whole line (the part already held and the rest up to the next CR), so a
    // line is never handed out with a piece of another spliced into it.
    void AppendAnswer(const QString& s);
    // Takes the text before the first CR out of `answer` (empty when no line is
    // complete), without CR or LF: analyser lines that end in CR LF leave the LF at
    // the head of the buffer.
    QString TakeLine();

    BleManager* FBluetoothManagerLE = nullptr;
    BleDevicePtr mDevice;
    BleCharacteristicPtr mDataMldp;
    BleCharacteristicPtr mControlMLDP;
    TCallbackDeviceList m_DeviceCallback;
    TCallbackSevicediscoveryList m_ServiceCallback;
    TCallbackReadCharacteristic m_readCallback;
    TCallbackdisconnect m_disconnect;
    bool bConnected = false;
    bool bError = false;
    bool bReadyToWrite = false;
    QString answer;
    bool bMldpReady = false;

private:
    bool FDroppingLine = false;
};

void CallbackServiceDiscovery(const QList<BleServicePtr>& AServiceList);
void CallbackReadCharacteristic(const QString& s);
void CallbackDisconnect();
