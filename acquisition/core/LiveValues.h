#pragma once
// The texts of the live value window, computed from a measurement set: each value
// with its decimals and unit, "-" for a channel that is not present.
#include "acquisition/core/Settings.h"

#include <QString>

struct TLiveValueTexts {
    QString Tg;     // flue gas temperature, " °C", no decimals
    QString TL;     // air temperature, " °C"
    QString Eta;    // efficiency, else flue gas loss, " %"
    QString Lambda; // no unit
    QString O2;
    QString CO2;
    QString CO; // " ppm" or " mg/m³"
    QString NOx;
    QString P; // " hPa"
    // "Wirkungsgrad" or "Abgasverlust"; empty when neither is present (the caption
    // then keeps its last text).
    QString EtaCaption;
};

TLiveValueTexts LiveValueTexts(const TMeasurementSet& Values, bool ShowMg);
