// Report files of any content: loading never fails on a readable file within the
// bounds and keeps the pages within their limit; the report that loaded saves every
// line with CR LF, each page closed by "PG", and the file written holds exactly those
// bytes.
#include "acquisition/reports/ReportEngine.h"
#include "acquisition/reports/ReportFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {
QTemporaryDir* folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = folder->filePath(QStringLiteral("in.pmt"));
    const QString out = folder->filePath(QStringLiteral("out.pmt"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(fuzz::Bytes(data, size)) != qint64(size))
            fuzz::Fail("fixture");
    }
    TReportEngine engine;
    engine.ResetReport();
    QString error;
    // Every line end is a byte: an input no longer than the line bound is within both.
    const bool withinBounds = qint64(size) <= std::min<qint64>(ReportFileMaxBytes, ReportFileMaxLines);
    fuzz::Check(LoadReportFile(engine, in, error) || !withinBounds, "a readable file within the bounds loads",
                error);
    fuzz::Check(engine.LastPage() >= 0 && engine.LastPage() <= ReportMaxPage, "pages stay within the limit");

    const QByteArray bytes = ReportFileBytes(engine);
    fuzz::Check(bytes.endsWith("PG\r\n"), "the last page is closed by PG");
    fuzz::Check(bytes.count("\r\n") == bytes.count('\n'), "every line ends with CR LF");
    fuzz::Check(SaveReportFile(engine, out, error), "the report saves", error);
    QFile saved(out);
    fuzz::Check(saved.open(QIODevice::ReadOnly) && saved.readAll() == bytes,
                "the file holds exactly the saved bytes");
    return 0;
}
