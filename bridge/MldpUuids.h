#pragma once
// The MLDP service of the RN4020 module and its two characteristics.
#include <QBluetoothUuid>

inline QBluetoothUuid MldpServiceUuid() {
    return QBluetoothUuid(QStringLiteral("{00035B03-58E6-07DD-021A-08123A000300}"));
}
inline QBluetoothUuid MldpDataUuid() {
    return QBluetoothUuid(QStringLiteral("{00035B03-58E6-07DD-021A-08123A000301}"));
}
inline QBluetoothUuid MldpControlUuid() {
    return QBluetoothUuid(QStringLiteral("{00035B03-58E6-07DD-021A-08123A0003FF}"));
}
