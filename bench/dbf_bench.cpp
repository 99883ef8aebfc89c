// The table engine on a measurement table of 18 fields (the layout of "file.new"):
// appending 100 000 records, and a full pass reading 12 channel fields as doubles.
#include "platform/dbf/DbfTable.h"
#include "tools/maketables/TableLayouts.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kRecords = 100000;
const char* const kChannels[] = {"O2",  "CO2", "CO", "NO",     "NO2", "SO2",
                                 "NOX", "TL",  "TG", "LAMBDA", "ETA", "P"};

// Every field set, as the recording tick of a level-4 table writes it.
void appendRecords(const QString& path, int count) {
    TDbfTable::Create(path, tablelayouts::MeasurementFields());
    TDbfTable t;
    t.Open(path);
    TDbfField* channels[12];
    for (int i = 0; i < 12; ++i)
        channels[i] = &t.FieldByName(kChannels[i]);
    TDbfField& nummer = t.FieldByName("NUMMER");
    TDbfField& zeit = t.FieldByName("ZEIT");
    TDbfField& dauer = t.FieldByName("DAUER");
    TDbfField& qa = t.FieldByName("QA");
    TDbfField& unit = t.FieldByName("EINHEITTOX");
    TDbfField& bezug = t.FieldByName("BEZUGO2");
    const QString time = QStringLiteral("05.11.2004 13:07:00");
    const QString mg = QStringLiteral("mg/m3");
    for (int n = 1; n <= count; ++n) {
        t.Append();
        nummer.SetAsInteger(n);
        zeit.SetAsString(time);
        dauer.SetAsInteger(60);
        for (int i = 0; i < 12; ++i)
            channels[i]->SetAsFloat(n * 0.37 + i);
        qa.SetAsFloat(7.25);
        unit.SetAsString(mg);
        bezug.SetAsFloat(3);
        t.Post();
    }
}

void BM_Append100000(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state)
        appendRecords(dir.filePath("append.dbf"), kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Append100000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct PassTable {
    QTemporaryDir dir;
    QString path = dir.filePath("pass.dbf");
    PassTable() { appendRecords(path, kRecords); }
};
const QString& passTable() {
    static PassTable table;
    return table.path;
}

// The fields looked up once, as a careful reader does.
void BM_Pass12Channels(benchmark::State& state) {
    TDbfTable t;
    t.Open(passTable(), true);
    TDbfField* channels[12];
    for (int i = 0; i < 12; ++i)
        channels[i] = &t.FieldByName(kChannels[i]);
    for (auto _ : state) {
        double sum = 0;
        for (t.First(); !t.Eof(); t.Next())
            for (TDbfField* f : channels)
                sum += f->AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Pass12Channels)->Unit(benchmark::kMillisecond);

// Each field found by its name on every record, as a chart curve reads its value.
void BM_Pass12ChannelsByName(benchmark::State& state) {
    TDbfTable t;
    t.Open(passTable(), true);
    QString names[12];
    for (int i = 0; i < 12; ++i)
        names[i] = QString::fromLatin1(kChannels[i]);
    for (auto _ : state) {
        double sum = 0;
        for (t.First(); !t.Eof(); t.Next())
            for (const QString& name : names)
                sum += t.FieldByName(name).AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Pass12ChannelsByName)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
