#pragma once
// Interval recording into a measurement table, without any window: one sample of the
// current measurement set per second is added to the interval's sums, and every
// completed interval becomes one record of averages. The table window calls it from
// its one-second timer; tests drive it directly.
#include "acquisition/core/Settings.h"

#include <QDateTime>
#include <QString>

class TDbfTable;

// The text of ZEIT: "DD.MM.YYYY hh:mm:ss"; 16 blanks for a null date and time.
QString FormatTimeStamp(const QDateTime& DateTime);

// The level of a measurement table by its optional fields, each later hit winning:
// 1, 2 with QA, 3 with EinheitTox, 4 with BezugO2.
int TableLevelOf(const TDbfTable& Table);

class TTableRecorder {
public:
    explicit TTableRecorder(TDbfTable& Table) : FTable(Table) {}

    // A new recording: sums cleared, numbering continued after the physically last
    // record of the table. Throws DbfError when the table cannot be read.
    void Start(int IntervalSec, int MaxRecords);

    // Adds one second's sample; returns the seconds counted in the interval so far.
    int AddSample(const TMeasurementSet& Sample);
    bool LimitReached() const { return FMaxRecords > 0 && FRecordNo >= FMaxRecords; }
    bool IntervalComplete() const { return FTickCount >= FIntervalSec; }

    enum class TWriteResult { Written, Skipped, Failed };
    // Ends a completed interval: writes its record (unless OnlyWhenBurning and no sample
    // had the burner on) and begins the next one. Failed: nothing reached the table,
    // the numbering is where it was and the interval goes on, so the next tick tries
    // again; LastError gives the engine's message.
    TWriteResult FinishInterval(const QDateTime& Now, int TableLevel, bool OnlyWhenBurning);
    QString LastError() const { return FLastError; }

    int IntervalSec() const { return FIntervalSec; }
    int RecordNo() const { return FRecordNo; }

private:
    void NextInterval();
    void WriteRecord(const QDateTime& Now, int TableLevel);

    TDbfTable& FTable;
    int FIntervalSec = 60;
    int FTickCount = 0; // seconds counted in the current interval
    int FRecordNo = 0;  // the last NUMMER written or found
    // Values: sums of the interval; Present: the channel was in every sample so far;
    // SampleCount: samples taken.
    TMeasurementSet FAccumulator{};
    bool FBurnerOn = false; // a sample of the interval had O2 below ActivityO2
    int FMaxRecords = 0;    // highest NUMMER to record; 0: no limit
    QString FLastError;
};
