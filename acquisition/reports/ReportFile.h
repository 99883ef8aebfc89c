#pragma once
// Report files (".pmt"): the stored lines of a report as text, one command line per
// line, in Windows-1252 with CR LF after every line:
//   "H+", the header block, "H-", "S+", the follow-page header block, "S-",
//   "F+", the footer block, "F-", then every page 0 to the last with its stored lines
//   and a "PG" after each (the last page too).
// What storing consumed (title, orientation, the kind of each page break) is not in
// the file; loading feeds the lines through the storing again, which paginates anew.
//
// Durability: a save writes a new file beside the old one and puts it in the old one's
// place only when every byte is written, so a failed save leaves the old file as it was
// and never a half-written report file.
//
// Errors: nothing throws; a save or load that fails returns false with the reason as
// text (the system's message for the file) in Error, for the window to show.
#include <QByteArray>
#include <QString>

class TReportEngine;

// The bytes a save writes.
QByteArray ReportFileBytes(const TReportEngine& Report);

// Writes the report into FileName (an existing file is replaced without asking).
// False on failure, with the reason in Error.
bool SaveReportFile(const TReportEngine& Report, const QString& FileName, QString& Error);

// A report file is refused beyond these. The largest reports the program makes are a
// chart of 24 h of one-second records (about 700 000 lines, 9 MB) and a table printout
// of 201 pages (about 220 000 lines); past the bounds lies a wrong pick among "all
// files", which would take the program's memory (every line that is no command lands
// on one page, so the page limit never stops it).
inline constexpr qint64 ReportFileMaxBytes = qint64(32) << 20;
inline constexpr qsizetype ReportFileMaxLines = 2'000'000;

enum class TReportRead {
    Read,     // the whole file
    Failed,   // it could not be opened or read: Bytes holds what was read until then
    TooLarge, // beyond the bounds: Bytes is empty
};

// Reads the bytes of FileName, stopping at the bounds; Error holds the system's message
// unless the file was read.
TReportRead ReadReportFile(const QString& FileName, QByteArray& Bytes, QString& Error);

// Hands every line of Bytes to Report.AddCommand; the caller has started the report
// (ResetReport). CR LF, LF and a lone CR all end a line.
void AddReportLines(TReportEngine& Report, const QByteArray& Bytes);

// Both: false when the file cannot be opened or read, with the reason in Error (the
// lines read until then stay stored), and when it is too large (nothing is stored).
bool LoadReportFile(TReportEngine& Report, const QString& FileName, QString& Error);
