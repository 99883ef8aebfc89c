/*
 * Formats the live value window's texts from one measurement set. Each channel goes through
 * valueText, which gives "-" when the channel is absent and otherwise the value with fixed
 * decimals and its unit.
 */
#include "acquisition/core/LiveValues.h"

#include "common/Helpers.h"

namespace {

QString valueText(const TMeasurementSet& m, int channel, int decimals, const QString& suffix) {
    if (!m.Present[channel]) return QStringLiteral("-");
    return FloatToStrDec(0, decimals, m.Values[channel]) + suffix;
}

} // namespace

TLiveValueTexts LiveValueTexts(const TMeasurementSet& Values, bool mg) {
    const QString celsius = QStringLiteral(" °C");
    const QString vol = QStringLiteral(" Vol%");
    // The flag switches only the unit shown for CO and NOx; the values themselves are formatted as
    // they come, not converted.
    const QString tox = mg ? QStringLiteral(" mg/m³") : QStringLiteral(" ppm");
    TLiveValueTexts t;
    t.Tg = valueText(Values, chTG, 0, celsius);
    t.TL = valueText(Values, chTL, 1, celsius);
    // Efficiency is preferred over flue gas loss when both are present; with neither, EtaCaption
    // stays empty.
    if (Values.Present[chEta]) {
        t.Eta = valueText(Values, chEta, 1, QStringLiteral(" %"));
        t.EtaCaption = QStringLiteral("Wirkungsgrad");
    } else if (Values.Present[chQA]) {
        t.Eta = valueText(Values, chQA, 1, QStringLiteral(" %"));
        t.EtaCaption = QStringLiteral("Abgasverlust");
    } else {
        t.Eta = QStringLiteral("-");
    }
    t.Lambda = valueText(Values, chLambda, 2, QString());
    t.O2 = valueText(Values, chO2, 1, vol);
    t.CO2 = valueText(Values, chCO2, 1, vol);
    t.CO = valueText(Values, chCO, 0, tox);
    t.NOx = valueText(Values, chNOx, 0, tox);
    t.P = valueText(Values, chP, 2, QStringLiteral(" hPa"));
    return t;
}
