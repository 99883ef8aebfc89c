#pragma once
// The layouts of the tables the program ships, shared by their generator and the benchmark.
#include "platform/dbf/DbfTable.h"

#include <QList>
#include <QString>

namespace tablelayouts {

// A measurement table of level 4. Every channel field holds ten places before the
// point (nine after a minus) and three decimals: room for the largest gas reading an
// analyser sends after the mg/m3 factor (up to 2.86) and the reference-O2 factor
// (up to 21), for negative draughts, and for interval averages without losing digits.
inline QList<TDbfFieldDef> MeasurementFields() {
    const auto channel = [](const char* name) { return TDbfFieldDef{QString::fromLatin1(name), 'N', 14, 3}; };
    return {{QStringLiteral("NUMMER"), 'N', 10, 0},
            {QStringLiteral("ZEIT"), 'C', 19, 0},
            {QStringLiteral("DAUER"), 'N', 10, 0},
            channel("O2"),
            channel("CO2"),
            channel("CO"),
            channel("NO"),
            channel("NO2"),
            channel("SO2"),
            channel("NOX"),
            channel("TL"),
            channel("TG"),
            channel("LAMBDA"),
            channel("ETA"),
            channel("P"),
            channel("QA"),
            {QStringLiteral("EINHEITTOX"), 'C', 10, 0},
            channel("BEZUGO2")};
}

// The diagram profile table; "Bezeichnung" is stored under its first ten characters.
inline QList<TDbfFieldDef> ProfileFields() {
    return {{QStringLiteral("PROFIL"), 'C', 30, 0},      {QStringLiteral("MESSWERT"), 'N', 6, 0},
            {QStringLiteral("BEZEICHNUNG"), 'C', 20, 0}, {QStringLiteral("VON"), 'N', 16, 4},
            {QStringLiteral("BIS"), 'N', 16, 4},         {QStringLiteral("EINHEIT"), 'C', 20, 0},
            {QStringLiteral("FARBE"), 'N', 11, 0}};
}

struct ProfileRow {
    int Messwert;
    const char* Bezeichnung;
    double Von;
    double Bis;
    QString Einheit;
    int Farbe; // red in the low byte, blue in the third
};

// The example profile of a new installation: one row per curve.
inline const char* const StandardProfileName = "STANDARD";
inline QList<ProfileRow> StandardProfileRows() {
    return {{1, "O2", 0, 25, QStringLiteral("V%"), 0xFF0000},
            {2, "CO2", 0, 25, QStringLiteral("V%"), 0x008000},
            {3, "CO", 0, 500, QStringLiteral("ppm"), 0x0000FF},
            {9, "TGAS", 0, 300, QStringLiteral("°C"), 0x800080}};
}

} // namespace tablelayouts
