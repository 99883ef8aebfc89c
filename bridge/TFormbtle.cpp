/*
 * Holds the MLDP link for the bridge. BTinit resets the state and starts a scan through the
 * current BleManager, and the scan's end is passed to the device-list callback. BTOpen starts
 * service discovery on one device, using the free functions at the end of the file as callbacks.
 * ServiceDiscoveryLEEnd keeps the MLDP data and control characteristics, routes the device's read
 * and write events here and enables notification. After that the service callback writes an empty
 * value and sets bMldpReady. Notified data reaches the answer buffer through CharacteristicRead,
 * TakeLine hands out complete lines, and write sends text in pieces, each after the previous one
 * is confirmed.
 */
#include "bridge/TFormbtle.h"

#include "bridge/BridgeBox.h"
#include "bridge/BridgeGlobals.h"
#include "bridge/MldpUuids.h"
#include "platform/Codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

TFormbtle::TFormbtle() {
    setObjectName(QStringLiteral("FormBTLE"));
}

void TFormbtle::BTinit(int Timeout, const TCallbackDeviceList& callback) {
    Init();
    BrowseDevices(Timeout, callback);
}

void TFormbtle::BTOpen(const BleDevicePtr& device, const TCallbackdisconnect& disconnect) {
    // A null disconnect handler falls back to CallbackDisconnect.
    BrowseServices(device, CallbackServiceDiscovery,
                   disconnect ? disconnect : TCallbackdisconnect(CallbackDisconnect),
                   CallbackReadCharacteristic);
}

void TFormbtle::Init() {
    FBluetoothManagerLE = BleManager::Current();
    m_DeviceCallback = nullptr;
    m_ServiceCallback = nullptr;
    m_disconnect = nullptr;
    mDataMldp.reset();
    mControlMLDP.reset();
    bConnected = false;
    bError = false;
    // Starting ready lets the first write go out without waiting for a confirmation.
    bReadyToWrite = true;
}

bool TFormbtle::BrowseDevices(int Timeout, const TCallbackDeviceList& callback) {
    // With the radio off a message is shown and the callback is never called, so the previous
    // device list stays.
    if (!FBluetoothManagerLE->RadioOn()) {
        BridgeBox::Show(QStringLiteral("Bitte Bluetooth einschalten!"));
        return false;
    }
    m_DeviceCallback = callback;
    // The handler is set before the scan starts, so the scan's end always finds it.
    FBluetoothManagerLE->OnDiscoveryLEEnd = [this](const QList<BleDevicePtr>& d) {
        DevicesDiscoveryLEEnd(d);
    };
    if (!FBluetoothManagerLE->StartDiscovery(Timeout)) {
        BridgeBox::Show(QStringLiteral("BrowseDevices.StartDiscovery konnte nicht gestartet werden"));
        return false;
    }
    return true;
}

void TFormbtle::DevicesDiscoveryLEEnd(const QList<BleDevicePtr>& ADevices) {
    if (m_DeviceCallback) m_DeviceCallback(ADevices);
}

bool TFormbtle::BrowseServices(const BleDevicePtr& device, const TCallbackSevicediscoveryList& service,
                               const TCallbackdisconnect& disconnect,
                               const TCallbackReadCharacteristic& read) {
    m_ServiceCallback = service;
    m_disconnect = disconnect;
    m_readCallback = read;
    // mDevice is stored even when null, so a later write returns false.
    mDevice = device;
    if (!device) return false;
    // Handlers are attached before DiscoverServices, so a device that finishes at once still finds
    // them.
    device->OnDisconnect = [this] { OnDisconnect(); };
    device->OnServicesDiscovered = [this](const QList<BleServicePtr>& s) { ServiceDiscoveryLEEnd(s); };
    return device->DiscoverServices();
}

void TFormbtle::ServiceDiscoveryLEEnd(const QList<BleServicePtr>& AServiceList) {
    for (const BleServicePtr& service : AServiceList) {
        // Only the MLDP service is examined, but the whole list still goes to the service
        // callback.
        if (service->UUID() != MldpServiceUuid()) continue;
        for (const BleCharacteristicPtr& c : service->Characteristics()) {
            if (c->UUID() == MldpDataUuid()) {
                mDataMldp = c;
                // Read and write events are routed here only when a data characteristic is found,
                // so a device without one delivers no received data.
                mDevice->OnCharacteristicRead = [this](const BleCharacteristicPtr& ch, int st) {
                    CharacteristicRead(ch, st);
                };
                mDevice->OnCharacteristicWrite = [this](const BleCharacteristicPtr& ch, int st) {
                    CharacteristicWrite(ch, st);
                };
            }
            if (c->UUID() == MldpControlUuid()) {
                mControlMLDP = c;
                // The control value is only set locally; no write is issued for it here.
                c->SetValue(quint8(1));
                bConnected = true;
                bError = false;
            }
            if (c->CanNotify()) mDevice->SetCharacteristicNotification(c, true);
            // A characteristic that can both notify and indicate is enabled twice.
            if (c->CanIndicate()) mDevice->SetCharacteristicNotification(c, true);
        }
    }
    if (m_ServiceCallback) m_ServiceCallback(AServiceList);
}

void TFormbtle::CharacteristicRead(const BleCharacteristicPtr& characteristic, int status) {
    // A non-zero status shows a message, and nothing is appended.
    if (status != 0) {
        BridgeBox::Show(QStringLiteral("Error reading Characteristic ") + characteristic->UUIDName() +
                        QStringLiteral(": ") + QString::number(status));
        return;
    }
    // The bytes are converted by FromWin1252 before they reach the read callback.
    if (m_readCallback) m_readCallback(FromWin1252(characteristic->Value()));
}

void TFormbtle::CharacteristicWrite(const BleCharacteristicPtr&, int status) {
    // A failed confirmation leaves bReadyToWrite false, so the next piece waits its full deadline
    // and then write fails.
    if (status == 0)
        bReadyToWrite = true;
    else
        bError = true;
}

void TFormbtle::OnDisconnect() {
    if (m_disconnect) m_disconnect();
}

bool TFormbtle::write(const QString& text) {
    if (!mDataMldp || !mDevice) return false;
    // Empty text sends one empty value without waiting for a confirmation and without clearing
    // bReadyToWrite.
    if (text.isEmpty()) {
        mDataMldp->SetValue(QByteArray());
        mDevice->WriteCharacteristic(mDataMldp);
        return true;
    }
    // A confirmation that never comes must not hold the program for ever.
    QTimer wake;
    // The 10 ms timer makes processEvents return at least that often, so the deadline is checked
    // even when no other event arrives.
    wake.start(10);
    // Example: 30 characters go out as pieces at 0, 12 and 24 with 12, 12 and 6 characters, each
    // waiting up to WriteConfirmMs for the previous one's confirmation.
    for (qsizetype at = 0; at < text.size(); at += WritePiece) {
        QDeadlineTimer deadline(WriteConfirmMs);
        while (!bReadyToWrite && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // On a timeout the remaining pieces are not sent.
        if (!bReadyToWrite) return false;
        bReadyToWrite = false;
        mDataMldp->SetValue(ToWin1252(text.mid(at, WritePiece)));
        mDevice->WriteCharacteristic(mDataMldp);
    }
    return true;
}

void TFormbtle::AppendAnswer(const QString& s) {
    QString rest = s;
    while (!rest.isEmpty()) {
        if (FDroppingLine) {
            const qsizetype cr = rest.indexOf(u'\r');
            if (cr < 0) return;
            rest = rest.mid(cr + 1);
            FDroppingLine = false;
            continue;
        }
        // Example: with 1000 characters held, a 30-character piece gives 1030 > 1024, so answer is
        // cut back to just after its last CR. The piece is then retried in dropping mode:
        // everything up to its first CR is discarded and the rest is appended.
        if (answer.size() + rest.size() <= AnswerLimit) {
            answer += rest;
            return;
        }
        // With no CR in answer, lastIndexOf gives -1 and everything held is cleared.
        answer.truncate(answer.lastIndexOf(u'\r') + 1);
        FDroppingLine = true;
    }
}

QString TFormbtle::TakeLine() {
    const qsizetype p = answer.indexOf(u'\r');
    if (p < 0) return QString();
    QString line = answer.left(p);
    answer.remove(0, p + 1);
    // Every LF in the taken line is removed, not only a leading one.
    line.remove(u'\n');
    return line;
}

void CallbackServiceDiscovery(const QList<BleServicePtr>&) {
    // bMldpReady is set even when write found no data characteristic and returned false.
    FormBTLE->write(QString());
    FormBTLE->bMldpReady = true;
}

void CallbackReadCharacteristic(const QString& s) {
    FormBTLE->AppendAnswer(s);
}

void CallbackDisconnect() {
    FormBTLE->bMldpReady = false;
}
