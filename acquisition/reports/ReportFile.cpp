/*
 * Turns the engine's stored lines into Windows-1252 text with CR LF line ends and back.
 * ReportFileBytes writes the header, follow header and footer blocks, then every page followed by
 * "PG"; SaveReportFile writes those bytes through QSaveFile. ReadReportFile reads a file in chunks
 * within size and line bounds, and AddReportLines splits the bytes into lines for AddCommand,
 * which paginates them again.
 */
#include "acquisition/reports/ReportFile.h"

#include "acquisition/reports/ReportEngine.h"
#include "platform/Codec.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace {

void addLine(QByteArray& out, const QString& line) {
    out += ToWin1252(line);
    out += "\r\n";
}

void addBlock(QByteArray& out, const char* open, const QStringList& lines, const char* close) {
    addLine(out, QLatin1String(open));
    for (const QString& l : lines)
        addLine(out, l);
    addLine(out, QLatin1String(close));
}

} // namespace

QByteArray ReportFileBytes(const TReportEngine& Report) {
    QByteArray out;
    addBlock(out, "H+", Report.HeaderLines(), "H-");
    addBlock(out, "S+", Report.FollowHeaderLines(), "S-");
    addBlock(out, "F+", Report.FooterLines(), "F-");
    for (int page = 0; page <= Report.LastPage(); ++page) {
        for (const QString& l : Report.Page(page))
            addLine(out, l);
        addLine(out, QStringLiteral("PG"));
    }
    return out;
}

bool SaveReportFile(const TReportEngine& Report, const QString& FileName, QString& Error) {
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = file.errorString();
        return false;
    }
    const QByteArray bytes = ReportFileBytes(Report);
    // The buffer is flushed here and checked: commit() alone puts a file in place whose
    // last buffered bytes could not be written (a full disk, a size limit).
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        Error = file.errorString();
        // Discards the temporary file, leaving any existing file untouched.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        Error = file.errorString();
        return false;
    }
    return true;
}

TReportRead ReadReportFile(const QString& FileName, QByteArray& Bytes, QString& Error) {
    Bytes.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return TReportRead::Failed;
    }
    // Read in pieces and count the line ends on the way, so that no more than the
    // bounds is ever held.
    qsizetype lines = 0;
    bool lastWasCr = false;
    char buf[65536];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0) {
            Error = file.errorString();
            return TReportRead::Failed;
        }
        if (n == 0) return TReportRead::Read;
        for (qint64 i = 0; i < n; ++i) {
            // CR LF counts once: the CR counts and the LF after it does not. lastWasCr lives
            // across chunks, so a pair split between two reads is still one line. Worked:
            // "a\r\nb\n" counts 2.
            if (buf[i] == '\r' || (buf[i] == '\n' && !lastWasCr)) ++lines;
            lastWasCr = buf[i] == '\r';
        }
        // Checked before appending, so Bytes never grows past the byte bound.
        if (Bytes.size() + n > ReportFileMaxBytes || lines > ReportFileMaxLines) {
            Bytes = QByteArray();
            Error = qt_error_string(EFBIG);
            return TReportRead::TooLarge;
        }
        Bytes.append(buf, n);
    }
}

void AddReportLines(TReportEngine& Report, const QByteArray& Bytes) {
    qsizetype start = 0;
    const qsizetype size = Bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = Bytes[i];
        // Consecutive line ends give empty lines, which AddCommand ignores. Worked: "A\r\n\nB"
        // yields "A", "" and "B".
        if (c != '\r' && c != '\n') continue;
        Report.AddCommand(FromWin1252(Bytes.mid(start, i - start)));
        if (c == '\r' && i + 1 < size && Bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line with no line end is still handed on.
    if (start < size) Report.AddCommand(FromWin1252(Bytes.mid(start)));
}

bool LoadReportFile(TReportEngine& Report, const QString& FileName, QString& Error) {
    QByteArray bytes;
    const TReportRead read = ReadReportFile(FileName, bytes, Error);
    // On a read failure the lines read so far are still stored, and false is returned.
    if (read != TReportRead::TooLarge) AddReportLines(Report, bytes);
    return read == TReportRead::Read;
}
