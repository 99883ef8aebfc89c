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

// Hands every line of FileName to Report.AddCommand; the caller has started the report
// (ResetReport). CR LF, LF and a lone CR all end a line. False when the file cannot be
// opened or read, with the reason in Error; the lines read until then stay stored.
bool LoadReportFile(TReportEngine& Report, const QString& FileName, QString& Error);
