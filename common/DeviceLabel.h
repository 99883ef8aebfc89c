#pragma once
// The name of a Bluetooth LE analyser on the wire and in lists: "KR" + characters 1
// to 2 of its advertised name + "-" + characters 3 to 6.
#include <QString>

QString DeviceLabel(const QString& advertisedName);
