#pragma once
// The grid's view of a measurement table: the fixed columns of the table window, one
// row per visible record, read without moving the table's cursor. A column whose field
// the table lacks stays empty. Cells can be edited unless the model is read-only.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

class TDbfTable;

struct TGridColumn {
    QString FieldName;
    QString Title;
    int Width; // pixels; 0: the grid's default
};

class TTableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TTableGridModel(TDbfTable& Table, QObject* parent);

    // The columns as the table window has them.
    static QList<TGridColumn> Columns();

    void SetReadOnly(bool ReadOnly) { FReadOnly = ReadOnly; }
    bool ReadOnly() const { return FReadOnly; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column title from a language file.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the cell's record through the table (edit, set, post); an engine error
    // leaves the record as it was and is told through EditRefused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The engine's message when a cell could not be written; the window shows it.
    void EditRefused(const QString& Message);

private:
    void rebind();

    TDbfTable& FTable;
    QList<TGridColumn> FColumns;
    QList<int> FFieldIndex; // per column; -1 when the table has no such field
    int FRows = 0;
    bool FReadOnly = false;
};
