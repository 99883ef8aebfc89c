/*
 * Maps COM numbers to serial device paths through an INI table under the [Ports] section. Instance
 * chooses the table file, either the one the environment variable names or the default file.
 * NumberOf reads the whole section at once, looks the device up by its exact or resolved path and,
 * when allowed, stores it under the lowest free number. Refresh lists the system's serial devices
 * and passes each one to NumberOf in a fixed order. A Reading object holds one snapshot of the
 * section, and DevicePath answers from it while that object lives.
 */
#include "platform/ComPortTable.h"

#include "platform/IniFile.h"
#include "platform/ProductNames.h"

#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Ports");

// canonicalFilePath follows links and is empty for a path that does not exist, so a device that is
// gone is compared by its spelling alone.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}
} // namespace

QString ComPortTable::DefaultFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           CurrentProductNames().ConfigFolder + QStringLiteral("/comports.ini");
}

ComPortTable& ComPortTable::Instance() {
    // Follows the environment, so a test (or a supervising script) can switch tables.
    static std::unique_ptr<ComPortTable> table;
    static QString tableEnv;
    const QString variable = CurrentProductNames().PortTableVariable;
    const QString env =
        variable.isEmpty() ? QString() : qEnvironmentVariable(variable.toLocal8Bit().constData());
    // The table is rebuilt only when the variable's value differs from the one it was built for. A
    // named table is fixed. An empty value selects the default file, whose folder is created
    // first.
    if (!table || env != tableEnv) {
        tableEnv = env;
        if (!env.isEmpty()) {
            table = std::make_unique<ComPortTable>(env, true);
        } else {
            QDir().mkpath(QFileInfo(DefaultFileName()).absolutePath());
            table = std::make_unique<ComPortTable>(DefaultFileName(), false);
        }
    }
    return *table;
}

ComPortTable::ComPortTable(QString fileName, bool fixed, QString devRoot, QString sysRoot)
    : FFileName(std::move(fileName)), FFixed(fixed), FDevRoot(std::move(devRoot)),
      FSysRoot(std::move(sysRoot)) {}

QString ComPortTable::DevicePath(int n) const {
    // Only 1 to MaxPort are valid; any other n has no device.
    if (n < 1 || n > MaxPort) return {};
    // The snapshot's keys are upper-cased, so the key built here matches whatever case the file
    // uses.
    if (FReading) return FReading->value(QStringLiteral("COM%1").arg(n));
    return IniFile(FFileName).ReadString(kSection, QStringLiteral("COM%1").arg(n), QString());
}

ComPortTable::Reading::Reading(ComPortTable& table) : FTable(table) {
    FTable.FReading = IniFile(FTable.FFileName).ReadSectionValues(kSection);
}

ComPortTable::Reading::~Reading() {
    FTable.FReading.reset();
}

int ComPortTable::NumberOf(const QString& devicePath, bool assign) {
    const QHash<QString, QString> ports = IniFile(FFileName).ReadSectionValues(kSection);
    const QString wanted = canonical(devicePath);
    // Zero means no free number has been seen yet; numbers start at 1.
    int firstFree = 0;
    for (int n = 1; n <= MaxPort; ++n) {
        const QString p = ports.value(QStringLiteral("COM%1").arg(n));
        if (p.isEmpty()) {
            if (!firstFree) firstFree = n;
            continue;
        }
        // The exact spelling is tried first, so a stored path that no longer resolves still
        // matches itself. Example: if COM3 holds a by-id link that resolves to /dev/ttyUSB0,
        // asking for /dev/ttyUSB0 returns 3.
        if (p == devicePath || canonical(p) == wanted) return n;
    }
    // Gives 0 when assigning was not asked, when the table is fixed, or when all 99 numbers are
    // taken.
    if (!assign || FFixed || !firstFree) return 0;
    // A device with a stable name is kept under that name, so it finds its number
    // again whichever ttyUSBn it gets next time.
    QString stored = devicePath;
    const QDir byId(FDevRoot + QStringLiteral("/serial/by-id"));
    // QDir::System is needed because the links point to device nodes, which Files alone does not
    // list. When several links resolve to the device, the last one listed is stored.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (canonical(link.absoluteFilePath()) == wanted) stored = link.absoluteFilePath();
    // This write may throw IniFileError; NumberOf does not catch it, so a caller outside Refresh
    // sees the exception.
    IniFile(FFileName).WriteString(kSection, QStringLiteral("COM%1").arg(firstFree), stored);
    return firstFree;
}

void ComPortTable::Refresh() {
    if (FFixed) return;
    static const QRegularExpression names(QStringLiteral("^(ttyS|ttyUSB|ttyACM|rfcomm)[0-9]+$"));
    const QStringList ttys =
        QDir(FSysRoot + QStringLiteral("/class/tty")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList devices;
    for (const QString& t : ttys) {
        if (!names.match(t).hasMatch()) continue;
        // The 8250 driver lists placeholder ports without hardware; their type is 0.
        if (t.startsWith(QLatin1String("ttyS"))) {
            QFile type(FSysRoot + QStringLiteral("/class/tty/") + t + QStringLiteral("/type"));
            // A port whose type file cannot be read is skipped as well.
            if (!type.open(QIODevice::ReadOnly) || type.readAll().trimmed() == "0") continue;
        }
        const QString dev = FDevRoot + u'/' + t;
        // Only names that also have a node under the device root are kept.
        if (QFileInfo::exists(dev)) devices.append(dev);
    }
    // Example: ttyUSB10, ttyS1 and ttyUSB2 sort as ttyS1, ttyUSB2, ttyUSB10. Prefixes compare as
    // text and the numbers compare as integers, so 2 comes before 10.
    std::sort(devices.begin(), devices.end(), [](const QString& a, const QString& b) {
        // ttyS before ttyUSB and the like, then by number, as the system lists them.
        static const QRegularExpression split(QStringLiteral("^(.*?)([0-9]+)$"));
        const auto ma = split.match(a), mb = split.match(b);
        if (ma.captured(1) != mb.captured(1)) return ma.captured(1) < mb.captured(1);
        return ma.captured(2).toInt() < mb.captured(2).toInt();
    });
    // Devices are numbered in sorted order, so each one takes the lowest number still free at its
    // turn. The first failed write ends the loop, and the devices after it stay unnumbered.
    try {
        for (const QString& d : devices)
            NumberOf(d, true);
    } catch (const IniFileError&) {
        // Without a writable table the ports simply get no new numbers.
    }
}
