#include "acquisition/reports/ReportFile.h"

#include "acquisition/reports/ReportEngine.h"
#include "platform/Codec.h"

#include <QFile>
#include <QSaveFile>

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
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        Error = file.errorString();
        return false;
    }
    return true;
}

bool LoadReportFile(TReportEngine& Report, const QString& FileName, QString& Error) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return false;
    }
    // Read in pieces: a wrong pick among "all files" must not be taken into memory whole.
    QByteArray line;
    bool lastWasCr = false;
    char buf[65536];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0) {
            Error = file.errorString();
            return false;
        }
        if (n == 0) break;
        for (qint64 i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c == '\n' && lastWasCr) {
                lastWasCr = false;
                continue;
            }
            lastWasCr = c == '\r';
            if (c == '\r' || c == '\n') {
                Report.AddCommand(FromWin1252(line));
                line.clear();
            } else {
                line += c;
            }
        }
    }
    if (!line.isEmpty()) Report.AddCommand(FromWin1252(line));
    return true;
}
