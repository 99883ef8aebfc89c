#pragma once
// The profile manager's grid: the rows of the profile table in view (the selected
// profile), in the columns Messwert, Bezeichnung, Von, Bis, Einheit and Farbe; the
// scale shown without decimals, the colour cell filled with the row's colour.
#include <QAbstractTableModel>
#include <QString>

class TDbfTable;

class TProfileGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColMesswert, ColBezeichnung, ColVon, ColBis, ColEinheit, ColFarbe, ColumnCount };
    TProfileGridModel(TDbfTable& Table, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column title from a language file; the field names stay.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();
    TDbfTable& FTable;
    int FRows = 0;
    int FFieldIndex[ColumnCount] = {-1, -1, -1, -1, -1, -1};
    QString FTitles[ColumnCount];
};
