#pragma once
// One GATT characteristic of a remote device as the link sees it: its UUID, what it
// can do, and its local value (set before a write; carries what a read or a
// notification brought).
#include <memory>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QString>

class BleCharacteristic {
public:
    enum Property { Read = 0x02, WriteNoResponse = 0x04, Write = 0x08, Notify = 0x10, Indicate = 0x20 };

    // `handle` is the layer's own key for finding its characteristic again.
    BleCharacteristic(const QBluetoothUuid& uuid, int properties, int handle = 0);
    QBluetoothUuid UUID() const { return FUuid; }
    int Properties() const { return FProperties; }
    bool CanNotify() const { return FProperties & Notify; }
    bool CanIndicate() const { return FProperties & Indicate; }
    QByteArray Value() const { return FValue; }
    void SetValue(const QByteArray& value) { FValue = value; }
    void SetValue(quint8 byte) { FValue = QByteArray(1, char(byte)); }
    // A printable name of the UUID, for messages.
    QString UUIDName() const;
    int Handle() const { return FHandle; }

private:
    QBluetoothUuid FUuid;
    int FProperties = 0;
    int FHandle = 0;
    QByteArray FValue;
};

using BleCharacteristicPtr = std::shared_ptr<BleCharacteristic>;
