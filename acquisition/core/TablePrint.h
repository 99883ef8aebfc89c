#pragma once
// The printout of a measurement table as report command lines: a header block with the
// file name, the column titles and the units, then one line per record.
#include <QString>
#include <QStringList>

class TDbfTable;

struct TTablePrintout {
    QStringList Lines;
    // The table mixes toxic gas units (level 3 on) or reference O2 values (level 4).
    bool MixedUnits = false;
};

// `Titles` are the table window's texts (index 6 to 10 name the first columns and the
// temperatures); `Level` is the table's level. Leaves the table on its first record,
// with its grid updates resumed, also when the engine throws (DbfError).
TTablePrintout MakeTablePrintout(TDbfTable& Table, const QStringList& Titles, int Level,
                                 const QString& TableName);

// The warning shown with a printout of mixed units.
QString MixedUnitsWarning();
