// The chart: redrawing the last page of a 24-hour table recorded at 1 s (86 400
// records, level 4) with eight curves onto an image of a maximised window, against one
// plain pass over the same table reading the same fields (DAUER and the eight
// channels) through the engine. Each iteration times one plain pass and one redraw
// side by side, so that both meet the same load on a shared machine; the reported
// time is the redraw's, with the plain pass (plain_ms) and their ratio beside it.
#include "acquisition/reports/ChartDrawing.h"
#include "acquisition/reports/ChartPainterCanvas.h"
#include "platform/dbf/DbfTable.h"
#include "tools/maketables/TableLayouts.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>

namespace {

constexpr int kRecords = 86400;
const char* const kCurveFields[] = {"O2", "CO2", "CO", "NO", "NO2", "NOX", "SO2", "TL"};

struct DayTable {
    QTemporaryDir dir;
    QString path = dir.filePath("tag.dbf");
    DayTable() {
        TDbfTable::Create(path, tablelayouts::MeasurementFields());
        TDbfTable t;
        t.Open(path);
        TDbfField* curves[8];
        for (int i = 0; i < 8; ++i)
            curves[i] = &t.FieldByName(kCurveFields[i]);
        TDbfField& dauer = t.FieldByName("DAUER");
        TDbfField& unit = t.FieldByName("EINHEITTOX");
        TDbfField& bezug = t.FieldByName("BEZUGO2");
        for (int n = 0; n < kRecords; ++n) {
            t.Append();
            dauer.SetAsInteger(1);
            for (int i = 0; i < 8; ++i)
                curves[i]->SetAsFloat(50 + 40 * std::sin(n / 600.0 + i));
            unit.SetAsString("mg/m3");
            bezug.SetAsFloat(3);
            t.Post();
        }
    }
};
const QString& dayTable() {
    static DayTable table;
    return table.path;
}

QList<TChartRow> eightRows() {
    QList<TChartRow> rows;
    for (int i = 0; i < 8; ++i) {
        TChartRow r;
        r.Messwert = i + 1;
        r.Bezeichnung = QString::fromLatin1(kCurveFields[i]);
        r.Einheit = QStringLiteral("ppm");
        r.Farbe = 0x203040 * (i + 1) & 0xFFFFFF;
        r.Von = 0;
        r.Bis = 100;
        rows << r;
    }
    return rows;
}

// DAUER and the eight curve fields of every record, the fields looked up once.
double plainPass(TDbfTable& t) {
    TDbfField* fields[9];
    fields[0] = &t.FieldByName("DAUER");
    for (int i = 0; i < 8; ++i)
        fields[i + 1] = &t.FieldByName(kCurveFields[i]);
    double sum = 0;
    for (t.First(); !t.Eof(); t.Next())
        for (TDbfField* f : fields)
            sum += f->AsFloat();
    return sum;
}

void BM_PlainPass(benchmark::State& state) {
    TDbfTable t;
    t.Open(dayTable(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(plainPass(t));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

// Arguments: time scale index and page; "24 h" page 1 and "60 min" page 24 both show
// the table's last hours, the second after walking past every earlier record.
void BM_RedrawLastPage(benchmark::State& state) {
    TDbfTable t;
    t.Open(dayTable(), true);
    const QList<TChartRow> rows = eightRows();
    QImage image(1260, 800, QImage::Format_RGB32);
    const int timeIndex = int(state.range(0));
    const int page = int(state.range(1));

    using clock = std::chrono::steady_clock;
    double plainMs = 0, redrawMs = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(plainPass(t));
        const auto t1 = clock::now();
        QPainter painter(&image);
        TChartPainterCanvas canvas(painter);
        TChartState chart;
        DrawChart(canvas, image.width(), image.height(), t, rows, timeIndex, page, true, chart);
        painter.end();
        const auto t2 = clock::now();
        plainMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double redraw = std::chrono::duration<double>(t2 - t1).count();
        redrawMs += redraw * 1000;
        state.SetIterationTime(redraw);
    }
    state.counters["plain_ms"] = plainMs / double(state.iterations());
    state.counters["ratio"] = redrawMs / plainMs;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RedrawLastPage)->Args({6, 1})->Args({2, 24})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
