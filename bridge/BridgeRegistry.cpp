/*
 * Reads and writes string settings through UserRegistry under the path that keyPath builds.
 */
#include "bridge/BridgeRegistry.h"

#include "bridge/BridgeBox.h"
#include "platform/UserRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Key "A" with Section "B" gives Software\A\B.
QString keyPath(const QString& Key, const QString& Section) {
    return QStringLiteral("Software\\") + Key + u'\\' + Section;
}
} // namespace

QString BridgeRegistry::ReadRegString(const QString& Key, const QString& Section, const QString& Ident) {
    UserRegistry reg(keyPath(Key, Section));
    if (!reg.ValueExists(Ident)) return QStringLiteral("-1");
    return reg.ReadString(Ident);
}

void BridgeRegistry::WriteRegString(const QString& Key, const QString& Section, const QString& Ident,
                                    const QString& Value) {
    UserRegistry reg(keyPath(Key, Section));
    reg.WriteString(Ident, Value);
    reg.Sync();
    // The write counts as failed when, after the sync, the backing file is missing or not
    // writable; the box reports it and the call returns normally.
    const QFileInfo file(reg.FileName());
    if (!file.exists() || !file.isWritable())
        BridgeBox::Show(
            QStringLiteral("ERegistryException error raised, with message : Failed to set data for '") +
            Ident + u'\'');
}
