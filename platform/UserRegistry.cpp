#include "platform/UserRegistry.h"

#include "platform/FileLookup.h"
#include "platform/ProductNames.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace {

QString AddSeparator(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

UserRegistry::UserRegistry(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.startsWith(u'/')) {
        // A key named by a file path (a store given an INI file's name as its key)
        // keeps the file name as its application, under the program's organisation.
        const qsizetype dot = p.lastIndexOf(QLatin1String(".INI/"), -1, Qt::CaseInsensitive);
        const qsizetype cut = dot >= 0 ? dot + 4 : p.size();
        const QString file = p.left(cut).section(u'/', -1);
        p = CurrentProductNames().ConfigFolder + u'/' + file + p.mid(cut);
    }
    QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString organisation = parts.value(0, QStringLiteral("Unknown"));
    const QString application = parts.value(1, organisation);
    // Key names ignore case as in the Windows registry: an existing folder, file or
    // group is found whatever its case; a new one takes the spelling as written.
    // (QSettings' native format on this system is this INI file.)
    const QString root =
        AddSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    const QString folder = FindFileNoCase(root, organisation);
    const QString file = FindFileNoCase(AddSeparator(folder), application + QStringLiteral(".conf"));
    FSettings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    QStringList groups;
    for (const QString& part : parts.mid(2)) {
        QString name = part;
        for (const QString& existing : FSettings->childGroups())
            if (existing.compare(part, Qt::CaseInsensitive) == 0) {
                name = existing;
                break;
            }
        FSettings->beginGroup(name);
        groups << name;
    }
    FGroup = groups.join(u'/');
}

bool UserRegistry::ValueExists(const QString& name) const {
    return FSettings->contains(name);
}

QString UserRegistry::ReadString(const QString& name, const QString& Default) const {
    return FSettings->value(name, Default).toString();
}

int UserRegistry::ReadInteger(const QString& name, int Default) const {
    bool ok = false;
    const int v = FSettings->value(name).toInt(&ok);
    return ok ? v : Default;
}

void UserRegistry::WriteString(const QString& name, const QString& value) {
    FSettings->setValue(name, value);
}

void UserRegistry::WriteInteger(const QString& name, int value) {
    FSettings->setValue(name, value);
}

void UserRegistry::Sync() {
    FSettings->sync();
}

QString UserRegistry::FileName() const {
    return FSettings->fileName();
}
