/*
 * Adds up one measurement set per second and writes each finished interval as a record of
 * averages. Start puts the numbering after the table's last record. AddSample adds to FAccumulator
 * and notes whether the burner ran. Once IntervalComplete holds, FinishInterval either writes the
 * record through WriteRecord or skips it, then clears the sums through NextInterval. FRecordNo
 * rises only for records that reach the table.
 */
#include "acquisition/core/TableRecorder.h"

#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"

namespace {

// The channel fields in the order a record is written; QA only from level 2.
struct TChannelField {
    const char* Name;
    int Channel;
};
// Channel 14 is never written, and DAUER, NUMMER and ZEIT are set apart from this list.
constexpr TChannelField ChannelFields[] = {
    {"O2", chO2},   {"CO2", chCO2}, {"TL", chTL},   {"TG", chTG},   {"CO", chCO},
    {"NO", chNO},   {"NO2", chNO2}, {"SO2", chSO2}, {"NOX", chNOx}, {"LAMBDA", chLambda},
    {"ETA", chEta}, {"P", chP},     {"QA", chQA}};

} // namespace

QString FormatTimeStamp(const QDateTime& DateTime) {
    if (DateTime.isNull()) return QString(16, u' ');
    const QDate d = DateTime.date();
    const QTime t = DateTime.time();
    // Each part is zero-padded, so 9 h 5 min 0 s gives 09:05:00.
    return IntToStrZero(d.day(), 2) + u'.' + IntToStrZero(d.month(), 2) + u'.' + IntToStrZero(d.year(), 4) +
           u' ' + IntToStrZero(t.hour(), 2) + u':' + IntToStrZero(t.minute(), 2) + u':' +
           IntToStrZero(t.second(), 2);
}

int TableLevelOf(const TDbfTable& Table) {
    int level = 1;
    if (Table.FindField(QStringLiteral("QA"))) level = 2;
    if (Table.FindField(QStringLiteral("EinheitTox"))) level = 3;
    // The checks run in this order and a later hit wins, so BezugO2 alone gives level 4 even
    // without QA.
    if (Table.FindField(QStringLiteral("BezugO2"))) level = 4;
    return level;
}

void TTableRecorder::Start(int IntervalSec, int MaxRecords) {
    FIntervalSec = IntervalSec;
    FMaxRecords = MaxRecords;
    FTickCount = 0;
    FAccumulator.Clear();
    FBurnerOn = false;
    FRecordNo = 0;
    FTable.Last();
    // Bof right after Last means the table is empty: the numbering stays 0 and the first record is
    // 1. A last NUMMER of 57 makes the next record 58.
    if (!FTable.Bof()) FRecordNo = FTable.FieldByName(QStringLiteral("NUMMER")).AsInteger();
}

int TTableRecorder::AddSample(const TMeasurementSet& Sample) {
    for (int i = 1; i <= ChannelCount; ++i) {
        // The first sample of an interval marks every channel present again, so that sample alone
        // decides which channels can take part.
        if (FAccumulator.SampleCount == 0) FAccumulator.Present[i] = true;
        if (!FAccumulator.Present[i]) continue;
        // A channel missing from one sample is out for the rest of the interval.
        if (Sample.Present[i])
            FAccumulator.Values[i] += Sample.Values[i];
        else
            FAccumulator.Present[i] = false;
    }
    // The value counts whether or not the channel is present: a cleared set is O2 0.
    if (Sample.Values[chO2] < ActivityO2) FBurnerOn = true;
    ++FAccumulator.SampleCount;
    return ++FTickCount;
}

TTableRecorder::TWriteResult TTableRecorder::FinishInterval(const QDateTime& Now, int TableLevel,
                                                            bool OnlyWhenBurning) {
    if (OnlyWhenBurning && !FBurnerOn) {
        NextInterval();
        return TWriteResult::Skipped;
    }
    const int recordNo = FRecordNo;
    try {
        // Raised before WriteRecord, because WriteRecord writes FRecordNo as NUMMER.
        ++FRecordNo;
        WriteRecord(Now, TableLevel);
    } catch (const DbfError& e) {
        // Numbering stays gapless and the limit counts only records that exist.
        FRecordNo = recordNo;
        if (FTable.Active()) FTable.Cancel();
        FLastError = e.Message;
        return TWriteResult::Failed;
    }
    NextInterval();
    return TWriteResult::Written;
}

void TTableRecorder::NextInterval() {
    FTickCount = 0;
    FAccumulator.Clear();
    FBurnerOn = false;
}

void TTableRecorder::WriteRecord(const QDateTime& Now, int TableLevel) {
    const QString unit = ShowMg ? QStringLiteral("mg/m3") : QStringLiteral("ppm");
    FTable.Append();
    FTable.FieldByName(QStringLiteral("ZEIT")).SetAsString(FormatTimeStamp(Now));
    FTable.FieldByName(QStringLiteral("NUMMER")).SetAsFloat(FRecordNo);
    FTable.FieldByName(QStringLiteral("DAUER")).SetAsFloat(FAccumulator.SampleCount);
    for (const TChannelField& f : ChannelFields) {
        if (f.Channel == chQA && TableLevel < 2) continue;
        // An interval with no samples has no channel present, so this division never meets a zero
        // count. Example: O2 sums of 1200 over 60 samples write 20.0.
        if (FAccumulator.Present[f.Channel])
            FTable.FieldByName(QLatin1String(f.Name))
                .SetAsFloat(FAccumulator.Values[f.Channel] / FAccumulator.SampleCount);
    }
    if (TableLevel >= 3) FTable.FieldByName(QStringLiteral("EinheitTOX")).SetAsString(unit);
    if (TableLevel == 4 && O2Reference)
        FTable.FieldByName(QStringLiteral("BezugO2")).SetAsFloat(O2ReferenceValue);
    FTable.Post();
}
