#include "acquisition/link/Parsers.h"

#include "acquisition/link/InputState.h"
#include "common/Helpers.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// (21 - reference) / (21 - O2) for the O2 in MeasuredValues; none when there is no O2
// or it is 20 % or more (fresh air: the factor would explode).
std::optional<double> ReferenceFactor() {
    const TMeasurementSet& m = MeasuredValues;
    if (!m.Present[chO2] || !(m.Values[chO2] < 20.0)) return std::nullopt;
    double factor = (21.0 - O2ReferenceValue) / (21.0 - m.Values[chO2]);
    if (!BonusAllowed && factor < 1.0) factor = 1.0;
    return factor;
}

void SetChannel(TMeasurementSet& set, int ch, double value) {
    set.Values[ch] = value;
    set.Present[ch] = true;
}

void ClearChannel(TMeasurementSet& set, int ch) {
    set.Values[ch] = 0.0;
    set.Present[ch] = false;
}

// The first channel whose code is `code`; 0 for none.
template <typename Table> int ChannelOfCode(const Table& codes, int code) {
    if (code <= 0) return 0;
    for (int ch = 1; ch <= ChannelCount; ++ch)
        if (int(codes[ch]) == code) return ch;
    return 0;
}

struct CodeFields {
    int Code;
    QChar Status;
    double Value;
};

// Code in characters 1 to 3, status in 4, the value from 5 up to the line's last
// character, which never belongs to the value.
CodeFields SplitCodeLine(const QString& Line) {
    const qsizetype valueLength = std::max<qsizetype>(0, Line.size() - 5);
    return {StrToIntLoose(Line.left(3)), CharAt(Line, 4), StrToFloatLoose(Line.mid(4, valueLength))};
}

// The HVL Mira sends no NOx: it is formed from the stored NO and NO2.
void FormNoxSum() {
    TMeasurementSet& m = MeasuredValues;
    if (!(m.Present[chNO] && m.Present[chNO2])) {
        ClearChannel(m, chNOx);
        return;
    }
    if (!ShowMg) {
        SetChannel(m, chNOx, m.Values[chNO] + m.Values[chNO2]);
        return;
    }
    // NO and NO2 were each converted to mg/m³ (and referenced) when they arrived. Back to
    // ppm, summed and counted as NO2, the usual way NOx is given in mg/m³; the reference
    // factor they carry stays, so it is not applied a second time.
    const double ppm = m.Values[chNO] / MgFactor[chNO] + m.Values[chNO2] / MgFactor[chNO2];
    SetChannel(m, chNOx, ppm * MgFactor[chNOx]);
    if (O2Reference && !ReferenceFactor()) m.Present[chNOx] = false;
}

struct KeywordRow {
    const char16_t* Word;
    int Channel;
    bool Publish;
};

// Keyword lines with the value in the second word; the gases among them are converted
// to mg/m³ (the HVL 3300,3800 is never referenced to O2).
constexpr KeywordRow ValueRows[] = {
    {u"CO", chCO, false}, {u"SO2", chSO2, true}, {u"NO2", chNO2, true},  {u"NOX", chNOx, true},
    {u"NO", chNO, true},  {u"O2", chO2, false},  {u"CO2", chCO2, false},
};

bool StartsWithAny(const QString& word, std::initializer_list<const char16_t*> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char16_t* p) { return word.startsWith(QStringView(p)); });
}

} // namespace

double ConvertValue(int Channel, double Value) {
    if (!ShowMg) return Value;
    Value *= MgFactor[Channel];
    if (O2Reference && Referenced[Channel]) {
        if (const auto factor = ReferenceFactor())
            Value *= *factor;
        else
            MeasuredValues.Present[Channel] = false;
    }
    return Value;
}

void ParseKeywordLine(const QString& Line) {
    static const GWDelType blank = MakeDelimiters({' '});
    InitWord(Line, blank);
    QString w[4];
    for (QString& word : w)
        word = UpperGermanAscii(GetWord()).left(20);
    const QString& w1 = w[0];

    TMeasurementSet& p = PendingValues;
    for (const KeywordRow& row : ValueRows) {
        if (w1 != QStringView(row.Word)) continue;
        double value = StrToFloatLoose(w[1]);
        if (ShowMg) value *= MgFactor[row.Channel];
        SetChannel(p, row.Channel, value);
        if (row.Publish) {
            TicksSinceData = 0;
            MeasuredValues = PendingValues;
        }
    }
    if (w1 == u"ETA" || w1.startsWith(u"EFF")) SetChannel(p, chEta, StrToFloatLoose(w[2]));
    if (StartsWithAny(w1, {u"LAM", u"EXC"})) {
        if (w[2] == u"EEEE")
            ClearChannel(p, chLambda);
        else
            SetChannel(p, chLambda, StrToFloatLoose(w[2]));
    }
    if (StartsWithAny(w1, {u"T-G", u"T-F"})) SetChannel(p, chTG, StrToFloatLoose(w[2]));
    if (StartsWithAny(w1, {u"T-L", u"T-A", u"T-P"})) SetChannel(p, chTL, StrToFloatLoose(w[2]));
    if (StartsWithAny(w1, {u"O2-B", u"O2-R", u"O2-Z"}))
        SetChannel(p, chO2Ref, StrToFloatLoose(w[1] == u":" ? w[2] : w[1]));
}

void ParseCodeLine(const QString& Line) {
    const CodeFields f = SplitCodeLine(Line);
    TicksSinceData = 0;
    if (DeviceType == TDeviceType::HvlMira && f.Code == ChannelCodes[chNO2]) FormNoxSum();
    const int ch = ChannelOfCode(ChannelCodes, f.Code);
    if (ch == 0) return;
    TMeasurementSet& m = MeasuredValues;
    if (f.Status != u'G') {
        ClearChannel(m, ch);
        return;
    }
    m.Present[ch] = true;
    double value = ConvertValue(ch, f.Value);
    // The VX2400 reports draught with the opposite sign.
    if (f.Code == ChannelCodes[chP] && DeviceType == TDeviceType::VX2400) value = -value;
    m.Values[ch] = value;
}

void ParseQuadraLine(const QString& Line) {
    if (Line.size() < 6) return;
    const CodeFields f = SplitCodeLine(Line);
    TicksSinceData = 0;
    const int ch = ChannelOfCode(QuadraCodes, f.Code);
    if (ch == 0) return;
    if (f.Status == u'G')
        SetChannel(MeasuredValues, ch, f.Value);
    else
        ClearChannel(MeasuredValues, ch);
}

void ParseColumnLine(const QString& Line) {
    struct Column {
        int Channel;
        int Start;
    };
    static constexpr Column columns[] = {{chO2, 12}, {chCO, 19}, {chNO, 26}, {chNO2, 33}, {chSO2, 40}};
    for (const Column& c : columns) {
        double value = StrToFloatLoose(Line.mid(c.Start - 1, 7));
        if (ShowMg) value *= MgFactor[c.Channel];
        SetChannel(MeasuredValues, c.Channel, value);
    }
    TicksSinceData = 0;
}

void NextField(const QString& Line, int& Pos, QString& Field) {
    if (Pos < 1) Pos = 1;
    if (Pos > Line.size()) {
        Field.clear();
        return;
    }
    qsizetype end = Line.indexOf(u';', Pos - 1);
    if (end < 0) end = Line.size();
    Field = Line.mid(Pos - 1, end - (Pos - 1));
    Pos = int(end) + 2;
}

void ParseSemicolonLine(const QString& Line) {
    QString field;
    if (Line.startsWith(u'*')) {
        int pos = 2;
        for (int& column : NtColumns) {
            NextField(Line, pos, field);
            const int code = HasNonBlank(field) ? StrToIntLoose(field) : -1;
            column = (code >= 0 && code < NtCodeCount) ? code : NtUnusedColumn;
        }
        HeaderSeen = 1;
        return;
    }
    TicksSinceData = 0;
    if (HeaderSeen == 0) return;
    TMeasurementSet& m = MeasuredValues;
    int pos = 1;
    for (const int code : NtColumns) {
        NextField(Line, pos, field); // taken for every column, so the fields stay aligned
        if (code < 0 || code >= NtCodeCount) continue;
        const int ch = NtChannelMap[code];
        if (ch < 1 || ch > ChannelCount) continue;
        if (HasNonBlank(field)) {
            m.Present[ch] = true;
            m.Values[ch] = ConvertValue(ch, StrToFloatLoose(field));
        } else {
            m.Present[ch] = false;
        }
    }
}

void ParseDeviceLine(const QString& Line) {
    switch (DeviceType) {
    case TDeviceType::Hvl3300:
        ParseKeywordLine(Line);
        break;
    case TDeviceType::HvlMira:
    case TDeviceType::Hvl80:
    case TDeviceType::HvlKQ310:
    case TDeviceType::HvlVX5x00:
    case TDeviceType::VX2400:
        ParseCodeLine(Line);
        break;
    case TDeviceType::HvlQuadra:
        ParseQuadraLine(Line);
        break;
    case TDeviceType::Hvl6300:
        ParseColumnLine(Line);
        break;
    case TDeviceType::HvlMiraNT:
        ParseSemicolonLine(Line);
        break;
    }
}
