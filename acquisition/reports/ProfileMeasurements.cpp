/*
 * Holds the measurements a profile row can show, each with its name and default scale, indexed by
 * measurement number. listed() keeps indexes inside the table. Units come from the UnitsMg and
 * UnitsPpm tables in Settings, read at the same indexes.
 */
#include "acquisition/reports/ProfileMeasurements.h"

#include "acquisition/core/Settings.h"

#include <array>

namespace {

struct Entry {
    const char* Name;
    double Von;
    double Bis;
};

// Position in this array is the measurement number: index 3, "CO", has the default scale 0 to 500.
// Entry 0 is the "-" placeholder.
constexpr std::array<Entry, ProfileMeasurementCount> Entries = {{{"-", 0, 0},
                                                                 {"O2", 0, 25},
                                                                 {"CO2", 0, 25},
                                                                 {"CO", 0, 500},
                                                                 {"NO", 0, 500},
                                                                 {"NO2", 0, 200},
                                                                 {"NOx", 0, 500},
                                                                 {"SO2", 0, 500},
                                                                 {"TLUFT", 0, 50},
                                                                 {"TGAS", 0, 300},
                                                                 {"Lambda", 0, 10},
                                                                 {"Eta", 0, 100},
                                                                 {"P", -10, 10},
                                                                 {"Qa", 0, 100}}};

bool listed(int i) {
    return i >= 0 && i < ProfileMeasurementCount;
}

} // namespace

QStringList ProfileMeasurementNames() {
    QStringList names;
    for (const Entry& e : Entries)
        names << QString::fromLatin1(e.Name);
    return names;
}

std::optional<TProfileScale> DefaultProfileScale(int Messwert) {
    // Index 0 is refused here even though listed() accepts it, so the placeholder never offers a
    // scale.
    if (Messwert < 1 || !listed(Messwert)) return std::nullopt;
    return TProfileScale{Entries[size_t(Messwert)].Von, Entries[size_t(Messwert)].Bis};
}

QString ProfileUnit(int Messwert, bool mg) {
    // Any index from 0 to 13, including 0, reads the unit tables; mg chooses the mg/m³ table over
    // the ppm one.
    if (!listed(Messwert)) return {};
    return mg ? UnitsMg[size_t(Messwert)] : UnitsPpm[size_t(Messwert)];
}
