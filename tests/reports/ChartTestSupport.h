#pragma once
// Small measurement tables for the chart tests, written through the table engine.
#include "acquisition/reports/ChartData.h"
#include "tools/maketables/TableLayouts.h"

#include <QList>
#include <QMap>
#include <QString>

namespace charttest {

using TRecord = QMap<QString, QString>; // field -> value as text

// A measurement table of `level` at `path` holding `records`.
inline void WriteTable(const QString& path, int level, const QList<TRecord>& records) {
    TDbfTable::Create(path, tablelayouts::MeasurementFields().mid(0, 14 + level));
    TDbfTable t;
    t.Open(path);
    for (const TRecord& r : records) {
        t.Append();
        for (auto it = r.begin(); it != r.end(); ++it)
            t.FieldByName(it.key()).SetAsString(it.value());
        t.Post();
    }
}

// `count` records `dauer` seconds long whose O2 comes from `o2(i)`.
template <typename F> QList<TRecord> Records(int count, int dauer, F o2) {
    QList<TRecord> l;
    for (int i = 0; i < count; ++i)
        l << TRecord{{"DAUER", QString::number(dauer)}, {"O2", QString::number(o2(i), 'f', 3)}};
    return l;
}

inline TChartRow Row(int messwert, const QString& name, double von, double bis, TColor farbe = 0x0000FF,
                     const QString& einheit = QStringLiteral("V%")) {
    TChartRow r;
    r.Messwert = messwert;
    r.Bezeichnung = name;
    r.Einheit = einheit;
    r.Farbe = farbe;
    r.Von = von;
    r.Bis = bis;
    return r;
}

} // namespace charttest
