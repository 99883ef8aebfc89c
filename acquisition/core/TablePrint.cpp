/*
 * Turns a measurement table into report command lines in a single pass over its records.
 * MakeTablePrintout writes a fixed header, then one title cell and one unit cell per column. It
 * then walks the table from the first record, writing NUMMER, ZEIT and the BodyCells values for
 * each record. TPassGuard holds the grid's updates during the pass and returns the table to its
 * first record afterwards. Any record whose unit or reference O2 differs from the first record's
 * sets MixedUnits.
 */
#include "acquisition/core/TablePrint.h"

#include "acquisition/core/Settings.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"

namespace {

// The numeric body cells after ZEIT, with their decimals.
struct TPrintColumn {
    const char* Field;
    int Decimals;
};
// Its 14 entries must stay in the order of the title and unit lists in MakeTablePrintout, which
// also hold 14 cells each; otherwise values print under the wrong heading.
constexpr TPrintColumn BodyCells[] = {{"DAUER", 0}, {"O2", 1},     {"CO2", 1}, {"CO", 0}, {"NO", 0},
                                      {"SO2", 0},   {"NO2", 0},    {"NOX", 0}, {"TL", 1}, {"TG", 1},
                                      {"P", 2},     {"LAMBDA", 1}, {"ETA", 1}, {"QA", 1}};

// One numeric cell of the current record; "TR015" alone when the table has no such
// field or the record holds no value.
QString PrintCell(const TDbfTable& Table, const QString& FieldName, int Decimals) {
    const TDbfField* f = Table.FindField(FieldName);
    // A field missing at a lower level, such as QA at level 1, or an empty stored value gives an
    // empty cell rather than 0.
    if (!f || f->AsString().isEmpty()) return QStringLiteral("TR015");
    return QStringLiteral("TR015") + FloatToStrDec(0, Decimals, f->AsFloat());
}

// Holds the grid's updates for the pass and puts the table back on its first record.
class TPassGuard {
public:
    explicit TPassGuard(TDbfTable& Table) : FTable(Table) { FTable.DisableControls(); }
    // First can throw while the pass is already unwinding from a DbfError. A second exception
    // leaving a destructor would end the program, so it is swallowed and EnableControls still
    // runs.
    ~TPassGuard() {
        try {
            FTable.First();
        } catch (const DbfError&) {
            // the error that ended the pass is the one to report
        }
        FTable.EnableControls();
    }
    TPassGuard(const TPassGuard&) = delete;
    TPassGuard& operator=(const TPassGuard&) = delete;

private:
    TDbfTable& FTable;
};

} // namespace

TTablePrintout MakeTablePrintout(TDbfTable& table, const QStringList& T, int level,
                                 const QString& tableName) {
    const QString unitField = QStringLiteral("EinheitTOX");
    const QString refField = QStringLiteral("BezugO2");
    TTablePrintout out;
    QStringList& lines = out.Lines;
    auto AddPrintCommand = [&lines](const QString& line) { lines.append(line); };
    auto AddLines = [&lines](std::initializer_list<QString> more) {
        for (const QString& l : more)
            lines.append(l);
    };

    // Placed before the guard, so a failure here leaves the grid updates untouched.
    table.First();
    {
        TPassGuard pass(table);
        QString unit = QStringLiteral("ppm");
        QString refO2;
        // The first record's unit and reference O2 head the unit row and are the baseline the loop
        // compares every record with.
        if (level >= 3) unit = table.FieldByName(unitField).AsString();
        if (level >= 4) refO2 = table.FieldByName(refField).AsString();

        AddLines({QStringLiteral("ORL"), QStringLiteral("ML020"), QStringLiteral("H+"),
                  QStringLiteral("ZE012   Arial"), QStringLiteral("T+") + tableName, QStringLiteral("NL"),
                  QStringLiteral("ZE008i  Arial")});
        // The title row and the unit row, one cell per column of the body.
        AddLines({QStringLiteral("TR007") + T.value(6), QStringLiteral("TL030") + T.value(7)});
        for (const QString& title :
             {T.value(8), QStringLiteral("O2"), QStringLiteral("CO2"), QStringLiteral("CO"),
              QStringLiteral("NO"), QStringLiteral("SO2"), QStringLiteral("NO2"), QStringLiteral("NOx"),
              T.value(9), T.value(10), QStringLiteral("P"), QStringLiteral("Lambda"), QStringLiteral("Eta"),
              QStringLiteral("Qa")})
            AddPrintCommand(QStringLiteral("TR015") + title);
        AddLines({QStringLiteral("NL"), QStringLiteral("TR007"), QStringLiteral("TL030")});
        const QString tox = u'/' + unit;
        for (const QString& cell :
             {QStringLiteral("/s"), QStringLiteral("/Vol%"), QStringLiteral("/Vol%"), tox, tox, tox, tox, tox,
              QStringLiteral("/°C"), QStringLiteral("/°C"), QStringLiteral("/hPa"), QString(),
              QStringLiteral("/%"), QStringLiteral("/%")})
            AddPrintCommand(QStringLiteral("TR015") + cell);
        AddLines({QStringLiteral("NL"), QStringLiteral("H-"), QStringLiteral("ZE008   Arial"),
                  QStringLiteral("TDLROU")});

        while (!table.Eof()) {
            AddPrintCommand(QStringLiteral("TR007") +
                            FloatToStrDec(0, 0, table.FieldByName(QStringLiteral("NUMMER")).AsFloat()));
            AddPrintCommand(QStringLiteral("TL030") + table.FieldByName(QStringLiteral("ZEIT")).AsString());
            for (const TPrintColumn& c : BodyCells)
                AddPrintCommand(PrintCell(table, QLatin1String(c.Field), c.Decimals));
            AddPrintCommand(QStringLiteral("NL"));
            // Example: a level 3 table whose first record reads ppm and a later record mg/m3 sets
            // MixedUnits; at levels 1 and 2 it stays false.
            if ((level >= 3 && table.FieldByName(unitField).AsString() != unit) ||
                (level >= 4 && table.FieldByName(refField).AsString() != refO2))
                out.MixedUnits = true;
            table.Next();
        }
    }
    return out;
}

QString MixedUnitsWarning() {
    return German
               ? QStringLiteral("ACHTUNG : In der Datei befinden sich gemischte Einheiten ppm,mg, mg bezogen")
               : QStringLiteral("ATTENTION : Mixed Units in file, ppm,mg, mg referenced");
}
