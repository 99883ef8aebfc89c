#pragma once
// HKEY_CURRENT_USER\Software\<Key>\<Section>, kept by QSettings in the user's
// configuration folder (organisation = Key, application = Section).
#include <memory>
#include <QSettings>
#include <QString>

class UserRegistry {
public:
    // `path` as the programs name it: "Software\\HVL\\Pontoon" or "Software/HVL/KOVIN";
    // a file path ("/opt/kovin/KOVINWIN.INI/Daten") becomes <ConfigFolder>/KOVINWIN.INI/Daten.
    explicit UserRegistry(const QString& path);
    bool ValueExists(const QString& name) const;
    QString ReadString(const QString& name, const QString& Default = QString()) const;
    int ReadInteger(const QString& name, int Default) const;
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void Sync();
    QString FileName() const;

private:
    std::unique_ptr<QSettings> FSettings;
    QString FGroup;
};
