// Writes the table templates into the program folder: "file.new", copied for every new
// measurement table, and "Profile.ADT" with one example diagram profile.
#include "tools/maketables/TableLayouts.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Into a temporary name first, so that a failed run leaves no half-filled table behind.
void writeTable(const QString& path, const QList<TDbfFieldDef>& fields,
                const std::function<void(TDbfTable&)>& fill = {}) {
    // Built under path plus ".tmp"; Create lays down the fields of an empty table, and only a
    // given fill opens it again to add rows, so "file.new" stays without records.
    const QString temporary = path + QStringLiteral(".tmp");
    TDbfTable::Create(temporary, fields);
    if (fill) {
        TDbfTable table;
        table.Open(temporary);
        fill(table);
        table.Close();
    }
    // QFile::rename does not overwrite an existing file, so the old table goes first; if it cannot
    // be removed, the rename fails and the DbfError ends the run.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) throw DbfError(QStringLiteral("%1: cannot be replaced").arg(path));
}

// Adds one record per standard row, each under the profile name "STANDARD"; every Append is
// finished by Post before the next row begins.
void fillProfiles(TDbfTable& table) {
    for (const tablelayouts::ProfileRow& row : tablelayouts::StandardProfileRows()) {
        table.Append();
        table.FieldByName(QStringLiteral("Profil"))
            .SetAsString(QString::fromLatin1(tablelayouts::StandardProfileName));
        table.FieldByName(QStringLiteral("Messwert")).SetAsInteger(row.Messwert);
        table.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QString::fromLatin1(row.Bezeichnung));
        table.FieldByName(QStringLiteral("Von")).SetAsFloat(row.Von);
        table.FieldByName(QStringLiteral("Bis")).SetAsFloat(row.Bis);
        table.FieldByName(QStringLiteral("Einheit")).SetAsString(row.Einheit);
        table.FieldByName(QStringLiteral("Farbe")).SetAsInteger(row.Farbe);
        table.Post();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    try {
        // Thrown rather than returned, so every failure ends in the one catch below with exit code
        // 1, while a wrong argument count gives 2.
        if (!folder.exists() && !QDir().mkpath(folder.path()))
            throw DbfError(QStringLiteral("%1: cannot be created").arg(folder.path()));
        // The measurement template is written first; if the profile table then fails, "file.new"
        // has already been replaced.
        writeTable(folder.filePath(QStringLiteral("file.new")), tablelayouts::MeasurementFields());
        writeTable(folder.filePath(QStringLiteral("Profile.ADT")), tablelayouts::ProfileFields(),
                   fillProfiles);
    } catch (const DbfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
