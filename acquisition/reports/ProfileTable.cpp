/*
 * Helpers for the profile table: finding its file, listing the profile names, restricting to one
 * profile and deleting its rows, and converting the stored colour. DeleteProfileRows does nothing
 * unless a range is active, so callers restrict with RestrictToProfile first.
 */
#include "acquisition/reports/ProfileTable.h"

#include "acquisition/core/Settings.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"
#include "platform/FileLookup.h"

QString ProfileTableFileName() {
    return FindFileNoCase(ProgramDir, QStringLiteral("Profile.ADT"));
}

QStringList BuildProfileNameList(TDbfTable& Table) {
    Table.CancelRange();
    const int field = Table.FieldByName(QStringLiteral("Profil")).Index();
    QStringList names;
    QString previous;
    // Records are numbered from 1. Names are merged only when neighbouring, so this relies on the
    // index order keeping equal names together.
    for (int recNo = 1; recNo <= Table.RecordCount(); ++recNo) {
        const QString name = UpperGermanAscii(Table.FieldText(recNo, field));
        if (!name.isEmpty() && name != previous) {
            names << name;
            previous = name;
        }
    }
    return names;
}

void RestrictToProfile(TDbfTable& Table, const QString& Name) {
    Table.SetRange(Name, Name);
}

int DeleteProfileRows(TDbfTable& Table) {
    if (!Table.RangeActive()) return 0;
    int deleted = 0;
    Table.DisableControls();
    try {
        Table.First();
        // Each Delete shrinks the range, so the loop stops when the restricted rows are gone.
        while (Table.RecordCount() > 0) {
            Table.Delete();
            ++deleted;
        }
    } catch (...) {
        Table.EnableControls();
        throw;
    }
    Table.EnableControls();
    return deleted;
}

QColor ProfileColor(int Farbe) {
    const auto v = quint32(Farbe);
    // Red is the lowest byte: 255 gives pure red, and 0xFF0000 gives pure blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int ProfileColorValue(const QColor& Color) {
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}
