#pragma once
// The import of MiraNT data files into an empty measurement table, without any window:
// every source row becomes one record, numbered from 1, its TIME text turned into ZEIT
// and the gap to the previous row into DAUER. The table window asks for the file,
// shows the wait cursor and any error; tests drive it directly.
#include <QString>

class TDbfTable;

// The outcome of one import: the records posted, and the error that stopped it ("" when
// every row came over).
struct TImportResult {
    int Rows = 0;
    QString Error;
};

class TMiraImport {
public:
    // Every field a MiraNT table declares must be there with a compatible type: TIME a
    // text (C), FUELID a whole number (N without decimals), the others numbers (N or F).
    // Throws DbfError naming the first field that is missing or of a foreign type.
    static void CheckSourceFields(const TDbfTable& Source);

    // Copies every row of the file SourcePath into Target. Never throws: an error stops
    // the import, the records posted so far stay, the record being added is dropped and
    // the source is closed. Target must be open for writing.
    TImportResult Run(TDbfTable& Target, const QString& SourcePath);

    // One TIME text (year in characters 1-4, month 6-7, day 9-10, hour 12-13, minute
    // 15-16, second 18-19; the separators between are not looked at) to the text of
    // ZEIT, "DD.MM.YYYY hh:mm:ss", or the date alone at midnight. Sets FDuration to the
    // seconds since the previous row (0 for the first) and makes this row the previous.
    // Throws std::range_error for a part outside 0 to 65535 and std::invalid_argument
    // for a date or time that does not exist.
    QString ConvertImportTime(const QString& Text);

    // Seconds since 30.12.1899 00:00 of the previous row, counted on the calendar alone
    // (no time zone, so a change to or from daylight-saving time adds or loses no hour);
    // 0 before the first row.
    qint64 FPrevious = 0;
    qint64 FDuration = 0; // seconds from the previous row to the current one
    int FRowCount = 0;    // rows numbered so far
};
