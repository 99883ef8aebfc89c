/*
 * Maps the analyser types to their device-list entries and to stored numbers; list index 0 is type
 * 1.
 */
#include "acquisition/link/DeviceType.h"

const QStringList& DeviceTypeNames() {
    static const QStringList names = {
        QStringLiteral("HVL 3300,3800"), QStringLiteral("HVL Mira"),   QStringLiteral("HVL80 "),
        QStringLiteral("HVL Quadra"),    QStringLiteral("HVL 6300"),   QStringLiteral("HVL MiraNT"),
        QStringLiteral("HVL KQ310"),     QStringLiteral("HVL VX5x00"), QStringLiteral("VX2400")};
    return names;
}

// No range check: index 8 gives VX2400 (9), index 9 gives 10.
TDeviceType DeviceTypeAt(int index) {
    return TDeviceType(index + int(FirstDeviceType));
}

int DeviceTypeIndex(TDeviceType type) {
    const int index = int(type) - int(FirstDeviceType);
    return index >= 0 && index < DeviceTypeNames().size() ? index : -1;
}

int StoredDeviceType(TDeviceType type) {
    return int(type);
}

// Any number passes through unchanged.
TDeviceType DeviceTypeFromStored(int stored) {
    return TDeviceType(stored);
}
