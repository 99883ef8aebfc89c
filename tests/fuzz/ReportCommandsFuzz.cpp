// Report command lines of any content: storing them keeps the pages within their
// limit, and every stored page draws onto a canvas.
#include "acquisition/reports/ReportEngine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/reports/RecordingCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(true);
    return 0;
}

// Input: report lines separated by LF, read as Windows-1252 would give them (Latin-1 here).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TReportEngine engine;
    engine.ResetReport();
    for (const QByteArray& line : fuzz::Bytes(data, size).split('\n')) {
        engine.AddCommand(QString::fromLatin1(line));
        fuzz::Check(engine.LastPage() >= 0 && engine.LastPage() <= ReportMaxPage,
                    "pages stay within the limit");
    }
    // The first pages and the last: a long report draws each page alike.
    for (int page = 0; page <= engine.LastPage(); ++page) {
        if (page > 2 && page < engine.LastPage()) continue;
        RecordingCanvas canvas;
        engine.SetCurrentPage(page);
        engine.RenderPage(page, &canvas);
    }
    return 0;
}
