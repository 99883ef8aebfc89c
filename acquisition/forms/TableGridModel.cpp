/*
 * Presents a DBF measurement table to a grid as a flat Qt table model. The fixed column list is
 * matched once to the table's field indices in rebind, and the row count is cached in FRows; the
 * table's change signals decide between a full model reset, a row insert or a per-row refresh.
 * Reads go by record number, while setData moves the table to the record, edits, posts, and
 * reports engine errors through EditRefused.
 */
#include "acquisition/forms/TableGridModel.h"

#include "platform/dbf/DbfTable.h"

namespace {

bool isNumber(const TDbfField* f) {
    return f->Type() == 'N' || f->Type() == 'F';
}

} // namespace

TTableGridModel::TTableGridModel(TDbfTable& Table, QObject* parent)
    : QAbstractTableModel(parent), FTable(Table), FColumns(Columns()) {
    // A change of unknown extent: field indices and row count are read again inside a full reset.
    connect(&FTable, &TDbfTable::DataChanged, this, [this] {
        beginResetModel();
        rebind();
        endResetModel();
    });
    // Record numbers are 1-based and rows 0-based; with FRows 10, records 11 to 13 give first 11
    // == FRows + 1, so rows 10 to 12 are inserted and FRows becomes 13. Any other first falls back
    // to a reset.
    connect(&FTable, &TDbfTable::RecordsAppended, this, [this](int first, int last) {
        // Appends reach the end of the view; anything else was announced as DataChanged.
        if (first != FRows + 1) {
            beginResetModel();
            rebind();
            endResetModel();
            return;
        }
        beginInsertRows(QModelIndex(), first - 1, last - 1);
        FRows = last;
        endInsertRows();
    });
    connect(&FTable, &TDbfTable::RecordChanged, this, [this](int recNo) {
        // Refreshes every column of the one row, row recNo - 1.
        emit dataChanged(index(recNo - 1, 0), index(recNo - 1, int(FColumns.size()) - 1));
    });
    // The first binding; before it FFieldIndex is empty and FRows 0.
    rebind();
}

QList<TGridColumn> TTableGridModel::Columns() {
    QList<TGridColumn> c{{QStringLiteral("NUMMER"), QStringLiteral("Nr."), 23},
                         {QStringLiteral("ZEIT"), QStringLiteral("ZEIT"), 105}};
    for (const char* name : {"DAUER", "O2", "CO2", "CO", "NO", "SO2", "NO2", "NOX", "TL", "TG"})
        c.append({QLatin1String(name), QLatin1String(name), 54});
    // Width 0 leaves this column at the grid's default width.
    c.append({QStringLiteral("P"), QStringLiteral("P"), 0});
    c.append({QStringLiteral("LAMBDA"), QStringLiteral("LAMBDA"), 54});
    c.append({QStringLiteral("ETA"), QStringLiteral("ETA"), 54});
    c.append({QStringLiteral("QA"), QStringLiteral("QA"), 57});
    c.append({QStringLiteral("EinheitTox"), QStringLiteral("EinheitTox"), 61});
    c.append({QStringLiteral("BEZUGO2"), QStringLiteral("BEZUGO2"), 58});
    return c;
}

// One entry per column, in column order; an inactive table gets -1 everywhere and no rows, so data
// returns nothing for every cell.
void TTableGridModel::rebind() {
    FFieldIndex.clear();
    for (const TGridColumn& c : FColumns) {
        const TDbfField* f = FTable.Active() ? FTable.FindField(c.FieldName) : nullptr;
        FFieldIndex.append(f ? f->Index() : -1);
    }
    FRows = FTable.Active() ? FTable.RecordCount() : 0;
}

int TTableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int TTableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TTableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !FTable.Active()) return {};
    // value with -1 also covers a column index past the bound list.
    const int field = FFieldIndex.value(index.column(), -1);
    if (field < 0) return {};
    const TDbfField* f = FTable.Field(field);
    // Alignment is answered before the range check, from the field type alone: N and F fields
    // right, the rest left.
    if (role == Qt::TextAlignmentRole)
        return isNumber(f) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Records deleted while the grid's updates were held are gone from the table.
    if (index.row() >= FTable.RecordCount()) return {};
    try {
        const QString text = FTable.FieldText(index.row() + 1, field);
        bool ok = false;
        const double v = isNumber(f) ? text.toDouble(&ok) : 0;
        if (!ok) return text;
        // Numbers with the decimal comma, in their shortest form.
        return QString::number(v, 'g', 15).replace(u'.', u',');
    } catch (const DbfError&) {
        // An engine error while reading shows the cell empty instead of breaking the paint.
        return {};
    }
}

QVariant TTableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Anything but a horizontal display title in range goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return FColumns.at(section).Title;
}

bool TTableGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int) {
    // Any role is accepted, and the new title is announced so the view can widen its column.
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size()) return false;
    FColumns[section].Title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TTableGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Editable only with a valid index, a model not read-only, a field that exists and a table
    // that allows writing.
    if (index.isValid() && !FReadOnly && FFieldIndex.value(index.column(), -1) >= 0 && !FTable.ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TTableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The flags test already rules out a missing field, so field is at least 0 below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !FTable.Active()) return false;
    const int field = FFieldIndex.value(index.column(), -1);
    try {
        // Unlike the reads, a write moves the table's cursor to the edited record.
        FTable.SetRecNo(index.row() + 1);
        FTable.Edit();
        FTable.Field(field)->SetAsString(value.toString());
        FTable.Post();
        return true;
    } catch (const DbfError& e) {
        // Cancel drops the unposted edit, so the record keeps its stored values.
        FTable.Cancel();
        emit EditRefused(e.Message);
        return false;
    }
}
