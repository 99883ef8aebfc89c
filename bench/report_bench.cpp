// Report engine: storing a 10 000-line report shaped like the table printout, and
// drawing one full page of it onto an image (preview scale and printer scale).
#include "acquisition/reports/ReportCanvas.h"
#include "acquisition/reports/ReportEngine.h"
#include "common/Helpers.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTime>

namespace {

// Title block, header with column titles and units, then one text line per record
// (16 cells and "NL"), until Count lines are reached.
QStringList TablePrintoutLines(int Count) {
    QStringList l = {"ORL", "ML020",        "H+", "ZE012   Arial", "T+/home/messung/kessel_04.dbf",
                     "NL",  "ZE008i  Arial"};
    l << "TR007Nr."
      << "TL030Zeit"
      << "TR015Dauer";
    for (const char* t :
         {"O2", "CO2", "CO", "NO", "SO2", "NO2", "NOx", "TLuft", "TGas", "P", "Lambda", "Eta", "Qa"})
        l << QStringLiteral("TR015") + QLatin1String(t);
    l << "NL"
      << "TR007"
      << "TL030"
      << "TR015/s";
    for (const char* u :
         {"/Vol%", "/Vol%", "/ppm", "/ppm", "/ppm", "/ppm", "/ppm", "/°C", "/°C", "/hPa", "", "/%", "/%"})
        l << QStringLiteral("TR015") + QString::fromUtf8(u);
    l << "NL"
      << "H-"
      << "ZE008   Arial"
      << "TDLROU";
    QTime t(8, 0, 0);
    for (int n = 1; l.size() < Count; ++n) {
        t = t.addSecs(60);
        l << QStringLiteral("TR007") + FloatToStrDec(0, 0, n);
        l << QStringLiteral("TL030") + QStringLiteral("15.12.2026 ") + t.toString(QStringLiteral("hh:mm:ss"));
        const double v[] = {60.0,         20.9 - n % 7 * 0.3,
                            n % 5 * 0.7,  12.0 + n % 40,
                            45.0 + n % 9, 0.0,
                            2.0 + n % 3,  47.0 + n % 9,
                            21.4,         160.2 + n % 30,
                            -0.12,        1.2 + n % 4 * 0.1,
                            92.5,         7.1};
        const int dec[] = {0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 1, 1, 1};
        for (int i = 0; i < 14; ++i)
            l << QStringLiteral("TR015") + FloatToStrDec(0, dec[i], v[i]);
        l << "NL";
    }
    l = l.mid(0, Count);
    return l;
}

const QStringList& Lines() {
    static const QStringList lines = TablePrintoutLines(10000);
    return lines;
}

void Store(TReportEngine& r) {
    r.ResetReport();
    for (const QString& l : Lines())
        r.AddCommand(l);
}

void BM_StoreReport(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        TReportEngine r;
        Store(r);
        pages = r.LastPage() + 1;
        benchmark::DoNotOptimize(r.Page(0).size());
    }
    state.SetItemsProcessed(state.iterations() * Lines().size());
    state.counters["lines"] = double(Lines().size());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StoreReport)->Unit(benchmark::kMillisecond);

// One full body page (page 1: header, 40-odd record lines) at the preview's 96 dpi and
// the given zoom, or at the printer's resolution when the zoom is 0.
void BM_RenderPage(benchmark::State& state) {
    TReportEngine r;
    Store(r);
    const int zoom = int(state.range(0));
    const int dpi = int(state.range(1));
    if (zoom > 0) {
        r.SetScreenPxPerMm(96 / 25.4);
        r.SetZoom(zoom);
    } else {
        r.SetTarget(TOutputTarget::Printer);
        r.SetPrinterPxPerMm(dpi / 25.4);
    }
    const double k = r.PxPerMm();
    QImage img(RoundEven(297 * k) + 6, RoundEven(210 * k) + 6, QImage::Format_RGB32);
    r.SetCurrentPage(1);
    std::size_t lines = 0;
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        TPainterCanvas canvas(p);
        r.RenderPage(1, &canvas);
        lines = std::size_t(r.HeaderLines().size() + r.Page(1).size());
    }
    state.counters["lines"] = double(lines);
    state.counters["width_px"] = img.width();
}
BENCHMARK(BM_RenderPage)
    ->ArgNames({"zoom", "dpi"})
    ->Args({80, 96})
    ->Args({120, 96})
    ->Args({0, 300})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Text needs a GUI application for its fonts; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
