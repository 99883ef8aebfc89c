#pragma once
// COM numbers for serial devices, kept the way Windows keeps them: every device seen
// holds the number it was first given. The table is an INI file (section [Ports],
// keys COM1..COM99, values device paths) in the program's configuration folder; the
// environment variable the program names (ProductNames) names another table, used
// as it stands (that is how the tests, and users without real ports, map numbers
// onto pseudo terminals).
#include <QHash>
#include <QString>

#include <optional>

class ComPortTable {
public:
    static constexpr int MaxPort = 99;

    // The table in use; the default one is first refreshed from the system's devices.
    static ComPortTable& Instance();
    explicit ComPortTable(QString fileName, bool fixed, QString devRoot = QStringLiteral("/dev"),
                          QString sysRoot = QStringLiteral("/sys"));

    // Device path of COM n as stored (a /dev/serial/by-id link where the device has
    // one); empty when n has no device.
    QString DevicePath(int n) const;
    // The number of a device (given by any of its paths); 0 when it has none. With
    // `assign`, a device without a number gets the lowest free one (not in a fixed table).
    int NumberOf(const QString& devicePath, bool assign);
    // Gives every present serial device that lacks one a number.
    void Refresh();
    const QString& FileName() const { return FFileName; }
    static QString DefaultFileName();

    // While one lives, DevicePath answers from one reading of the table: a scan of all
    // numbers then reads the file once instead of 99 times.
    class Reading {
    public:
        explicit Reading(ComPortTable& table);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        ComPortTable& FTable;
    };

private:
    QString FFileName;
    bool FFixed;
    QString FDevRoot;
    QString FSysRoot;
    std::optional<QHash<QString, QString>> FReading; // upper-cased keys
};
