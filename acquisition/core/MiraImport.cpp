/*
 * Imports a MiraNT measurement table into a target table. Run opens the source, checks that every
 * expected field exists with a fitting type, then appends one target record per source row: its
 * time as a date text, a running number, the seconds since the previous row, and the carried gas,
 * temperature and pressure values. FPrevious, FDuration and FRowCount carry state from row to row,
 * so ConvertImportTime must be called once per row, in order. An error stops the import and comes
 * back as text; rows already posted stay in the target.
 */
#include "acquisition/core/MiraImport.h"

#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"

#include <QDate>
#include <QFileInfo>
#include <stdexcept>

namespace {

enum class TKind { Text, Number, WholeNumber };

// One field the source must declare, with the type class its dBASE type must fall into.
struct TSourceField {
    const char* Name;
    TKind Kind;
};

// The fields a MiraNT table declares, in its order.
constexpr TSourceField SourceFields[] = {
    {"TIME", TKind::Text},     {"TG", TKind::Number},    {"TR", TKind::Number},
    {"O2", TKind::Number},     {"CO", TKind::Number},    {"NO", TKind::Number},
    {"P", TKind::Number},      {"CO2", TKind::Number},   {"SO2", TKind::Number},
    {"NO2", TKind::Number},    {"NOX", TKind::Number},   {"FUELID", TKind::WholeNumber},
    {"CO2MAX", TKind::Number}, {"O2REF", TKind::Number}, {"A2", TKind::Number},
    {"B", TKind::Number}};

// Source field -> target field; NOX and the rest stay behind.
constexpr std::pair<const char*, const char*> Carried[] = {{"O2", "O2"}, {"CO2", "CO2"}, {"CO", "CO"},
                                                           {"NO", "NO"}, {"NO2", "NO2"}, {"SO2", "SO2"},
                                                           {"TR", "TL"}, {"TG", "TG"},   {"P", "P"}};

// dBASE types: 'C' character, 'N' numeric, 'F' float; a whole number needs N with zero decimals.
bool fits(const TDbfField& f, TKind kind) {
    switch (kind) {
    case TKind::Text:
        return f.Type() == 'C';
    case TKind::Number:
        return f.Type() == 'N' || f.Type() == 'F';
    case TKind::WholeNumber:
        return f.Type() == 'N' && f.Decimals() == 0;
    }
    return false;
}

QString expected(TKind kind) {
    switch (kind) {
    case TKind::Text:
        return QStringLiteral("Text (C)");
    case TKind::Number:
        return QStringLiteral("Zahl (N oder F)");
    case TKind::WholeNumber:
        return QStringLiteral("ganze Zahl (N ohne Nachkommastellen)");
    }
    return QString();
}

constexpr qint64 SecondsPerDay = 86400;
// Day 0 of the time values the durations are counted in.
const qint64 EpochJulianDay = QDate(1899, 12, 30).toJulianDay();

} // namespace

// Fields are checked in SourceFields order and the first missing or wrongly typed one throws, so
// the message names only that field. Extra fields in the source are accepted.
void TMiraImport::CheckSourceFields(const TDbfTable& Source) {
    const QString file = QFileInfo(Source.FileName()).fileName();
    for (const TSourceField& s : SourceFields) {
        const QString name = QString::fromLatin1(s.Name);
        const TDbfField* f = Source.FindField(name);
        if (!f) throw DbfError(QStringLiteral("%1: Feld '%2' nicht gefunden").arg(file, name));
        if (!fits(*f, s.Kind))
            throw DbfError(QStringLiteral("%1: Feld '%2' hat den Typ %3 (%4,%5), erwartet: %6")
                               .arg(file, name, QString(QLatin1Char(f->Type())))
                               .arg(f->Size())
                               .arg(f->Decimals())
                               .arg(expected(s.Kind)));
    }
}

QString TMiraImport::ConvertImportTime(const QString& Text) {
    // Positions counted from 0 here: year 0-3, month 5-6, day 8-9, hour 11-12, minute 14-15,
    // second 17-18.
    const auto part = [&Text](int from, int length) {
        // Each part is read loosely, and a value outside 0-65535 is a range error raised before
        // any date or time check.
        const int v = StrToIntLoose(Text.mid(from, length));
        if (v < 0 || v > 65535)
            throw std::range_error(QStringLiteral("Bereichsüberprüfungsfehler in der Zeitangabe \"%1\"")
                                       .arg(Text)
                                       .toStdString());
        return v;
    };
    const int year = part(0, 4), month = part(5, 2), day = part(8, 2);
    const int hour = part(11, 2), minute = part(14, 2), second = part(17, 2);
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw std::invalid_argument(
            QStringLiteral("Ungültiges Argument zum Codieren des Datums: \"%1\"").arg(Text).toStdString());
    if (hour > 23 || minute > 59 || second > 59)
        throw std::invalid_argument(
            QStringLiteral("Ungültiges Argument zum Codieren der Uhrzeit: \"%1\"").arg(Text).toStdString());

    // Seconds since the epoch day: a row at 00:01:30 on day 1 gives 86400 + 90 = 86490.
    const qint64 value = (QDate(year, month, day).toJulianDay() - EpochJulianDay) * SecondsPerDay +
                         hour * 3600 + minute * 60 + second;
    // The first row gets 0, and each later row the difference to the one before: two rows 90
    // seconds apart give 90, and rows out of time order give a negative duration.
    FDuration = FPrevious > 0 ? value - FPrevious : 0;
    FPrevious = value;

    QString result = IntToStrZero(day, 2) + u'.' + IntToStrZero(month, 2) + u'.' + IntToStrZero(year, 4);
    // A time of exactly midnight drops the time part, so the text holds the date alone.
    if (hour != 0 || minute != 0 || second != 0)
        result +=
            u' ' + IntToStrZero(hour, 2) + u':' + IntToStrZero(minute, 2) + u':' + IntToStrZero(second, 2);
    return result;
}

TImportResult TMiraImport::Run(TDbfTable& Target, const QString& SourcePath) {
    TImportResult result;
    TDbfTable source;
    FPrevious = 0;
    FDuration = 0;
    FRowCount = 0;
    // Errors of both caught kinds end the loop but still reach the Cancel, Close and
    // EnableControls below.
    Target.DisableControls();
    try {
        source.Open(SourcePath, true);
        CheckSourceFields(source);
        source.First();
        const TDbfField& time = source.FieldByName(QStringLiteral("TIME"));
        while (!source.Eof()) {
            Target.Append();
            // Set before DAUER because ConvertImportTime updates FDuration. A throw here leaves an
            // appended record, which the Cancel below discards.
            Target.FieldByName(QStringLiteral("ZEIT")).SetAsString(ConvertImportTime(time.AsString()));
            ++FRowCount;
            // The running number starts at 1 for the first row.
            Target.FieldByName(QStringLiteral("NUMMER")).SetAsFloat(FRowCount);
            Target.FieldByName(QStringLiteral("DAUER")).SetAsFloat(double(FDuration));
            // TR goes into TL. NOX, FUELID, CO2MAX, O2REF, A2 and B are checked but not carried.
            for (const auto& [from, to] : Carried)
                Target.FieldByName(QLatin1String(to))
                    .SetAsFloat(source.FieldByName(QLatin1String(from)).AsFloat());
            Target.Post();
            ++result.Rows;
            source.Next();
        }
    } catch (const DbfError& e) {
        result.Error = e.Message;
    } catch (const std::exception& e) {
        result.Error = QString::fromStdString(e.what());
    }
    // A record appended but not posted would be posted by the next move of the table.
    if (Target.State() == TDbfState::Insert) Target.Cancel();
    source.Close();
    Target.EnableControls();
    return result;
}
