#include "acquisition/forms/IconResources.h"

// The resources live in a static library: nothing references their initialiser, so
// the linker would drop it unless it is called.
static void initIconResources() {
    Q_INIT_RESOURCE(kovin_icons);
}

QString IconResourcePath(const QString& fileName) {
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/") + fileName;
}

QIcon ResourceIcon(const QString& fileName) {
    return QIcon(IconResourcePath(fileName));
}
