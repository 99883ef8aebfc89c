#pragma once
// The bridge's settings under HKEY_CURRENT_USER\Software\<Key>\<Section>.
#include <QString>

class BridgeRegistry {
public:
    // The string value, or "-1" when the key or the value does not exist.
    static QString ReadRegString(const QString& Key, const QString& Section, const QString& Ident);
    // A failed write is shown in a box; the program goes on.
    static void WriteRegString(const QString& Key, const QString& Section, const QString& Ident,
                               const QString& Value);
};
