#pragma once
// The walk of a chart over the measurement table: every field a redraw needs is
// looked up once, before the walk, not by name on every record.
#include "acquisition/reports/ChartData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

class TDbfField;
class TDbfTable;

class TChartRecordReader {
public:
    enum class TQaRule {
        ByLevel,     // QA is read from level 2 on; a level-2 table without it is an error
        WhenPresent, // QA is read when the table has it, else the value is 0
    };
    // Finds the table's level and the fields of the rows' values, then moves to the
    // first record and notes its unit and reference O2. A field that must be there and
    // is not is an error of the engine (DbfError).
    TChartRecordReader(TDbfTable& Table, const QList<TChartRow>& Rows, TQaRule Qa);

    int Level() const { return FLevel; }
    bool Eof() const;
    void Next();
    double Dauer() const;
    // The value of row i of the record under the cursor.
    double Value(int Row) const;
    // The record's unit (level 3 on) or reference O2 (level 4) differs from the first record's.
    bool UnitsDiffer() const;

private:
    TDbfTable& FTable;
    int FLevel = 1;
    TDbfField* FDauer = nullptr;
    TDbfField* FUnit = nullptr;
    TDbfField* FReference = nullptr;
    std::vector<TDbfField*> FValues; // nullptr: the row's value is 0
    QByteArray FFirstUnit;           // as stored
    QByteArray FFirstReference;
};
