#pragma once
// The measurements a diagram profile row can show: index 0 "-" (none), then the
// channels 1 to 13, each with the scale the entry dialog offers for a new row.
#include <optional>
#include <QString>
#include <QStringList>

inline constexpr int ProfileMeasurementCount = 14; // indexes 0 to 13

struct TProfileScale {
    double Von;
    double Bis;
};

// The list entries in index order ("-", "O2", "CO2", ..., "Qa").
QStringList ProfileMeasurementNames();

// The default scale of an index; none for 0 and for indexes outside the list.
std::optional<TProfileScale> DefaultProfileScale(int Messwert);

// The unit text of an index from the ppm or mg/m³ table; empty for 0 and for indexes
// outside the list (a row may carry any number).
QString ProfileUnit(int Messwert, bool ShowMg);
