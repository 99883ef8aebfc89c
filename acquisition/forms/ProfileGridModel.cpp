/*
 * Shows a profile table's records as a read-only grid whose columns are matched to table fields by
 * the names in Titles. reset() looks up each field index and the record count, and it runs
 * whenever the table's data changes or records are appended. A change to one record repaints only
 * that row, and a cursor move repaints the row header that marks the current record. Table records
 * count from 1 and grid rows from 0, so every access adds or subtracts one.
 */
#include "acquisition/forms/ProfileGridModel.h"

#include "acquisition/reports/ProfileTable.h"
#include "common/Helpers.h"
#include "platform/dbf/DbfTable.h"

#include <QBrush>

namespace {

// These field names are looked up in the table in Column order; setHeaderData replaces only
// FTitles, so a translated title never breaks the lookup.
const char* const Titles[TProfileGridModel::ColumnCount] = {"Messwert", "Bezeichnung", "Von",
                                                            "Bis",      "Einheit",     "Farbe"};

} // namespace

TProfileGridModel::TProfileGridModel(TDbfTable& Table, QObject* parent)
    : QAbstractTableModel(parent), FTable(Table) {
    for (int c = 0; c < ColumnCount; ++c)
        FTitles[c] = QString::fromLatin1(Titles[c]);
    connect(&FTable, &TDbfTable::DataChanged, this, &TProfileGridModel::reset);
    connect(&FTable, &TDbfTable::RecordsAppended, this, &TProfileGridModel::reset);
    // Record 3 is row 2, so the range covers that row's six cells.
    connect(&FTable, &TDbfTable::RecordChanged, this,
            [this](int recNo) { emit dataChanged(index(recNo - 1, 0), index(recNo - 1, ColumnCount - 1)); });
    // The row indicator marks the current row.
    connect(&FTable, &TDbfTable::CursorChanged, this, [this] {
        // Both the old and the new current row change their mark, so the whole header is
        // refreshed; with no rows the range would be 0 to -1.
        if (FRows > 0) emit headerDataChanged(Qt::Vertical, 0, FRows - 1);
    });
    reset();
}

void TProfileGridModel::reset() {
    beginResetModel();
    for (int c = 0; c < ColumnCount; ++c) {
        // A field the table lacks stays -1, and data() then gives nothing for that column.
        const TDbfField* f = FTable.Active() ? FTable.FindField(QLatin1String(Titles[c])) : nullptr;
        FFieldIndex[c] = f ? f->Index() : -1;
    }
    FRows = FTable.Active() ? FTable.RecordCount() : 0;
    endResetModel();
}

int TProfileGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int TProfileGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TProfileGridModel::data(const QModelIndex& index, int role) const {
    // This guards against the table holding fewer records than FRows before the next reset.
    if (!index.isValid() || !FTable.Active() || index.row() >= FTable.RecordCount()) return {};
    const int field = FFieldIndex[index.column()];
    if (field < 0) return {};
    const QString text = FTable.FieldText(index.row() + 1, field);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == ColVon || column == ColBis) {
            // The format "0": whole numbers, and never "-0".
            const QString whole = FloatToStrDec(0, 0, StrToFloatLoose(text));
            return whole == QLatin1String("-0") ? QStringLiteral("0") : whole;
        }
        return text;
    case Qt::TextAlignmentRole:
        return column == ColBezeichnung || column == ColEinheit ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                                : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        // The colour cell is a swatch: text and background both in the row's colour.
        if (column == ColFarbe) return QBrush(ProfileColor(StrToIntLoose(text)));
        return {};
    default:
        return {};
    }
}

QVariant TProfileGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QVariant(FTitles[section]) : QVariant();
    // The arrow shows only while the table is browsing, not during an edit or insert; section 0
    // marks record 1.
    const bool current =
        FTable.Active() && FTable.State() == TDbfState::Browse && FTable.RecNo() == section + 1;
    return current ? QStringLiteral("\u25B6") : QString();
}

bool TProfileGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int) {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return false;
    FTitles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TProfileGridModel::flags(const QModelIndex& index) const {
    // ItemIsEditable is not set, so the grid never writes back to the table.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
