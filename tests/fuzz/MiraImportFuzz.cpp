// MiraNT data files of any content imported into an empty measurement table, held
// against the import's rules read here from the source rows themselves: a file without
// every MiraNT field of a fitting type imports nothing; otherwise the rows come over in
// order, numbered from 1, each TIME text read at its fixed places into the ZEIT text
// and the seconds since the row before (0 for the first, and after a row dated before
// 30.12.1899), the values carried to their fields (TL from TR), NOX and the rest left
// empty; the first row that cannot come over stops the import with an error and keeps
// the rows before it.
#include "acquisition/core/MiraImport.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/maketables/TableLayouts.h"

#include <cmath>
#include <optional>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

QString g_source;
QString g_target;

const char* const Carried[][2] = {{"O2", "O2"},   {"CO2", "CO2"}, {"CO", "CO"}, {"NO", "NO"}, {"NO2", "NO2"},
                                  {"SO2", "SO2"}, {"TR", "TL"},   {"TG", "TG"}, {"P", "P"}};

// The fields of a MiraNT table and the types that fit them.
bool HasMiraFields(const TDbfTable& t) {
    const char* const numbers[] = {"TG",  "TR",  "O2",  "CO",     "NO",    "P",  "CO2",
                                   "SO2", "NO2", "NOX", "CO2MAX", "O2REF", "A2", "B"};
    const TDbfField* time = t.FindField(QStringLiteral("TIME"));
    if (!time || time->Type() != 'C') return false;
    for (const char* n : numbers) {
        const TDbfField* f = t.FindField(QLatin1String(n));
        if (!f || (f->Type() != 'N' && f->Type() != 'F')) return false;
    }
    const TDbfField* fuel = t.FindField(QStringLiteral("FUELID"));
    return fuel && fuel->Type() == 'N' && fuel->Decimals() == 0;
}

struct Row {
    QString Zeit;
    qint64 Dauer = 0;
    double Values[std::size(Carried)] = {};
};

// A number as a field of that width and decimals can hold it.
bool Fits(double v, int width, int decimals) {
    if (!std::isfinite(v)) return false;
    QString s = QString::number(v, 'f', decimals);
    if (s.startsWith(u'-') && s.mid(1).count(u'0') + s.mid(1).count(u'.') == s.size() - 1) s.remove(0, 1);
    return s.size() <= width;
}

struct Expectation {
    QList<Row> Rows;
    bool Stops = false; // a row (or the file) could not come over
};

Expectation ReadSource() {
    Expectation e;
    TDbfTable source;
    try {
        source.Open(g_source, true);
    } catch (const DbfError&) {
        e.Stops = true;
        return e;
    }
    if (!HasMiraFields(source)) {
        e.Stops = true;
        return e;
    }
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    std::optional<qint64> previous;
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            const QString text = source.FieldByName(QStringLiteral("TIME")).AsString();
            int parts[6];
            const int at[6][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
            bool inRange = true;
            for (int i = 0; i < 6; ++i) {
                parts[i] = StrToIntLoose(text.mid(at[i][0], at[i][1]));
                inRange = inRange && parts[i] >= 0 && parts[i] <= 65535;
            }
            const QDate date(parts[0], parts[1], parts[2]);
            const QTime time(parts[3], parts[4], parts[5]);
            if (!inRange || parts[0] < 1 || parts[0] > 9999 || !date.isValid() || !time.isValid()) {
                e.Stops = true;
                return e;
            }
            const qint64 value = epoch.secsTo(QDateTime(date, time, QTimeZone::utc()));
            Row r;
            r.Dauer = previous && *previous > 0 ? value - *previous : 0;
            previous = value;
            r.Zeit = QString::asprintf("%02d.%02d.%04d", parts[2], parts[1], parts[0]);
            if (time != QTime(0, 0))
                r.Zeit += QString::asprintf(" %02d:%02d:%02d", parts[3], parts[4], parts[5]);
            bool fits = Fits(double(r.Dauer), 10, 0);
            for (size_t i = 0; i < std::size(Carried); ++i) {
                r.Values[i] = source.FieldByName(QLatin1String(Carried[i][0])).AsFloat();
                fits = fits && Fits(r.Values[i], 14, 3);
            }
            if (!fits) {
                e.Stops = true;
                return e;
            }
            e.Rows.append(r);
        }
    } catch (const DbfError&) {
        e.Stops = true;
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    static QTemporaryDir dir;
    g_source = dir.filePath(QStringLiteral("MIRA.DBF"));
    g_target = dir.filePath(QStringLiteral("ZIEL.DBF"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile f(g_source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::Fail("the source cannot be written");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const Expectation expected = ReadSource();

    TDbfTable::Create(g_target, tablelayouts::MeasurementFields());
    TDbfTable target;
    target.Open(g_target);
    TMiraImport import;
    const TImportResult result = import.Run(target, g_source);

    const QString detail = QStringLiteral("rows %1, expected %2; error \"%3\"")
                               .arg(result.Rows)
                               .arg(expected.Rows.size())
                               .arg(result.Error);
    fuzz::Check(result.Rows == expected.Rows.size() && target.RecordCount() == result.Rows,
                "every row up to the first that cannot come over is imported", detail);
    fuzz::Check(result.Error.isEmpty() != expected.Stops, "the import stops with an error exactly then",
                detail);
    fuzz::Check(target.State() == TDbfState::Browse, "no record is left half added");
    auto text = [&](int rec, const char* field) {
        return target.FieldText(rec, target.FieldByName(QLatin1String(field)).Index());
    };
    for (int i = 0; i < result.Rows; ++i) {
        const Row& r = expected.Rows[i];
        const int rec = i + 1;
        fuzz::Check(text(rec, "NUMMER") == QString::number(rec), "rows are numbered from 1",
                    text(rec, "NUMMER"));
        fuzz::Check(text(rec, "ZEIT") == r.Zeit, "ZEIT is the row's date and time",
                    text(rec, "ZEIT") + QStringLiteral(" / ") + r.Zeit);
        fuzz::Check(text(rec, "DAUER") == QString::number(r.Dauer),
                    "DAUER is the seconds since the row before",
                    text(rec, "DAUER") + QStringLiteral(" / ") + QString::number(r.Dauer));
        for (size_t k = 0; k < std::size(Carried); ++k) {
            const double got = text(rec, Carried[k][1]).toDouble();
            const double want = r.Values[k];
            fuzz::Check(std::abs(got - want) <= 0.0005 * (1 + 1e-9) + std::abs(want) * 1e-12,
                        "a value arrives in its field",
                        QLatin1String(Carried[k][1]) + u' ' + text(rec, Carried[k][1]));
        }
        for (const char* empty : {"NOX", "LAMBDA", "ETA", "QA", "EINHEITTOX", "BEZUGO2"})
            fuzz::Check(text(rec, empty).isEmpty(), "fields the import does not fill stay empty",
                        QLatin1String(empty));
    }
    return 0;
}
