/*
 * Builds an analyser's list label; a name shorter than six characters gives shorter parts, "AB"
 * giving "KRAB-".
 */
#include "common/DeviceLabel.h"

QString DeviceLabel(const QString& advertisedName) {
    return QStringLiteral("KR") + advertisedName.mid(0, 2) + u'-' + advertisedName.mid(2, 4);
}
