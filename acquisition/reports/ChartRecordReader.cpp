/*
 * Binds the field pointers of one chart walk once, then serves the duration, each row's value and
 * the unit comparison from the record under the table's cursor. Eof and Next only pass through to
 * the table, so the walk and any other user of the table share one cursor. The constructor moves
 * that cursor to the first record.
 */
#include "acquisition/reports/ChartRecordReader.h"

#include "acquisition/core/TableRecorder.h"
#include "platform/dbf/DbfTable.h"

TChartRecordReader::TChartRecordReader(TDbfTable& Table, const QList<TChartRow>& Rows, TQaRule Qa)
    : FTable(Table) {
    FLevel = TableLevelOf(Table);
    FDauer = &Table.FieldByName(QStringLiteral("DAUER"));
    for (const TChartRow& row : Rows) {
        TDbfField* field = nullptr;
        const QString name = ChartFieldName(row.Messwert);
        // With ByLevel, a table below level 2 leaves this row's field null, so its value reads 0
        // rather than failing.
        if (row.Messwert == 13) {
            if (Qa == TQaRule::WhenPresent)
                field = Table.FindField(name);
            else if (FLevel >= 2)
                field = &Table.FieldByName(name);
        } else if (!name.isEmpty()) {
            field = &Table.FieldByName(name);
        }
        FValues.push_back(field);
    }
    if (FLevel >= 3) FUnit = &Table.FieldByName(QStringLiteral("EinheitTOX"));
    if (FLevel >= 4) FReference = &Table.FieldByName(QStringLiteral("BezugO2"));
    // The cursor must stand on the first record before its unit and reference bytes are copied as
    // the baseline for UnitsDiffer.
    Table.First();
    // Compared as stored: no text is built per record.
    if (FUnit) FFirstUnit = FUnit->Bytes().toByteArray();
    if (FReference) FFirstReference = FReference->Bytes().toByteArray();
}

bool TChartRecordReader::Eof() const {
    return FTable.Eof();
}

void TChartRecordReader::Next() {
    FTable.Next();
}

double TChartRecordReader::Dauer() const {
    return FDauer->AsFloat();
}

double TChartRecordReader::Value(int Row) const {
    const TDbfField* f = FValues[size_t(Row)];
    return f ? f->AsFloat() : 0.0;
}

bool TChartRecordReader::UnitsDiffer() const {
    // A table below level 3 has neither field, so it never reports mixed units.
    if (FUnit && FUnit->Bytes() != FFirstUnit) return true;
    return FReference && FReference->Bytes() != FFirstReference;
}
