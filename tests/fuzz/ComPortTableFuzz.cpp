// COM port tables of any content, read through the INI rules (IniRules): COM n is the
// device the table gives it (none outside 1 to 99), a device has the lowest number that
// holds it, a device without one gets the lowest free number and keeps it while every
// other number keeps its device, a full table gives none, and a fixed table (the one
// the environment names) is never written.
#include "platform/ComPortTable.h"
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/IniRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace {

QString g_path;
QString g_dev;
QString g_sys;

QByteArray FileBytes() {
    QFile f(g_path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString Canonical(const QString& path) {
    static QHash<QString, QString> known; // the table's paths come again and again
    if (const auto it = known.constFind(path); it != known.constEnd()) return *it;
    const QString c = QFileInfo(path).canonicalFilePath();
    if (known.size() > 100000) known.clear();
    return known[path] = c.isEmpty() ? path : c;
}

QString Stored(const fuzz::IniRules& rules, int n) {
    return rules.Value(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n)).value_or(QString());
}

// The number the rules give a device: the lowest that holds it, by any of its paths.
int Expected(const fuzz::IniRules& rules, const QString& device) {
    for (int n = 1; n <= ComPortTable::MaxPort; ++n) {
        const QString p = Stored(rules, n);
        if (!p.isEmpty() && (p == device || Canonical(p) == Canonical(device))) return n;
    }
    return 0;
}

int FirstFree(const fuzz::IniRules& rules) {
    for (int n = 1; n <= ComPortTable::MaxPort; ++n)
        if (Stored(rules, n).isEmpty()) return n;
    return 0;
}

void CheckPaths(const ComPortTable& table, const fuzz::IniRules& rules) {
    for (int n = -1; n <= ComPortTable::MaxPort + 1; ++n) {
        const QString expected = n >= 1 && n <= ComPortTable::MaxPort ? Stored(rules, n) : QString();
        fuzz::Check(table.DevicePath(n) == expected, "COM n is the device the table gives it",
                    QStringLiteral("COM%1: %2 / %3").arg(n).arg(table.DevicePath(n), expected));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("comports.ini"));
    // Empty device and sysfs folders: no device of the machine takes part.
    g_dev = dir.filePath(QStringLiteral("dev"));
    g_sys = dir.filePath(QStringLiteral("sys"));
    QDir().mkpath(g_dev + QStringLiteral("/serial/by-id"));
    QDir().mkpath(g_sys + QStringLiteral("/class/tty"));
    return 0;
}

// Input: the first byte chooses a fixed table (odd) or the program's own; then device
// names separated by "|" up to the first NUL; then the table's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool fixed = data[0] & 1;
    const QByteArray input = fuzz::Bytes(data + 1, size - 1);
    const qsizetype nul = input.indexOf('\0');
    const QByteArray head = nul < 0 ? QByteArray() : input.left(nul);
    const QByteArray file = nul < 0 ? input : input.mid(nul + 1);
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::Fail("the table cannot be written");
        f.write(file);
    }
    ComPortTable table(g_path, fixed, g_dev, g_sys);
    fuzz::IniRules rules = fuzz::IniRules::Read(file);
    CheckPaths(table, rules);

    // Device paths as the system names them: no blanks, nothing the INI file would cut.
    QStringList devices;
    for (const QByteArray& raw : head.split('|')) {
        QString name;
        for (const char c : raw)
            name.append(QChar::fromLatin1(c).isLetterOrNumber() && uchar(c) < 128 ? QChar::fromLatin1(c)
                                                                                  : u'_');
        if (!name.isEmpty() && devices.size() < 8) devices << QStringLiteral("/fuzzdev/tty") + name;
    }
    QList<int> given(devices.size(), 0);
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QString& d = devices[i];
        const int known = Expected(rules, d);
        const QByteArray bytesBefore = FileBytes();
        fuzz::Check(table.NumberOf(d, false) == known, "a device has the lowest number that holds it", d);
        fuzz::Check(FileBytes() == bytesBefore, "a look-up without assigning writes nothing", d);
        const int free = FirstFree(rules);
        const int n = table.NumberOf(d, true);
        if (known || fixed || !free) {
            fuzz::Check(n == known, "a device keeps its number; a fixed or full table gives no new one",
                        QStringLiteral("%1: %2, expected %3").arg(d).arg(n).arg(known));
            fuzz::Check(FileBytes() == bytesBefore, "the table is written only for a new number", d);
        } else {
            fuzz::Check(n == free, "a new device gets the lowest free number",
                        QStringLiteral("%1: %2, expected %3").arg(d).arg(n).arg(free));
            const fuzz::IniRules after = fuzz::IniRules::Read(FileBytes());
            for (int m = 1; m <= ComPortTable::MaxPort; ++m)
                fuzz::Check(Stored(after, m) == (m == n ? d : Stored(rules, m)),
                            "only the new number changes", QStringLiteral("COM%1").arg(m));
            rules = after;
        }
        given[i] = n;
    }
    CheckPaths(table, rules);
    // Numbers stay: every device finds again the number it was given.
    for (qsizetype i = 0; i < devices.size(); ++i)
        if (given[i]) {
            fuzz::Check(table.NumberOf(devices[i], false) == given[i],
                        "a device keeps the number it was given", devices[i]);
        }

    // Refresh finds no device in the empty folders and so changes nothing.
    const QByteArray beforeRefresh = FileBytes();
    table.Refresh();
    fuzz::Check(FileBytes() == beforeRefresh, "a refresh without devices writes nothing");
    return 0;
}
