/*
 * Keeps one process-wide ProductNames, "Platform" with no port table variable until
 * SetProductNames replaces it.
 */
#include "platform/ProductNames.h"

namespace {
ProductNames& names() {
    static ProductNames n{QStringLiteral("Platform"), QString()};
    return n;
}
} // namespace

void SetProductNames(const ProductNames& n) {
    names() = n;
}

const ProductNames& CurrentProductNames() {
    return names();
}
