/*
 * Turns ASCII text into GS1-128 symbol values and then into bar and space widths. Values builds
 * the value list in one pass over the text, tracking the current code set and inserting switch
 * values only where needed. Encode adds the stop to that list and expands each value through the
 * pattern table.
 */
#include "acquisition/reports/Code128Encoder.h"

#include <array>
#include <string_view>

namespace {

// Bar and space widths of the values 0 to 105, then the stop.
constexpr std::array<std::string_view, 107> Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// StartA plus the enum's index gives the start value: 103 for A, 104 for B, 105 for C.
constexpr int CodeC = 99, CodeB = 100, CodeA = 101, Fnc1 = 102, StartA = 103, Stop = 106;

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
// Set A holds codes below 96, controls included; set B holds 32 to 127.
bool InSetA(char16_t c) {
    return c < 96;
}
bool InSetB(char16_t c) {
    return c >= 32 && c < 128;
}

} // namespace

QList<int> TCode128Encoder::Values(const QString& Text, TCode128Set Start) {
    if (Text.isEmpty()) return {};
    for (QChar c : Text)
        if (c.unicode() > 127) return {};
    QList<int> v{StartA + int(Start), Fnc1};
    TCode128Set set = Start;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n;) {
        const bool pair = i + 1 < n && IsDigit(Text[i]) && IsDigit(Text[i + 1]);
        // A symbol started in A or B never enters C; it encodes digits one at a time in its own
        // set.
        if (pair && set != TCode128Set::C && Start == TCode128Set::C) {
            v << CodeC;
            set = TCode128Set::C;
        }
        if (set == TCode128Set::C) {
            if (pair) {
                v << (Text[i].unicode() - u'0') * 10 + (Text[i + 1].unicode() - u'0');
                i += 2;
                continue;
            }
            // A single digit or another character: the set that holds it.
            set = InSetB(Text[i].unicode()) ? TCode128Set::B : TCode128Set::A;
            v << (set == TCode128Set::B ? CodeB : CodeA);
        }
        const char16_t c = Text[i].unicode();
        if (set == TCode128Set::A && !InSetA(c)) {
            v << CodeB;
            set = TCode128Set::B;
        } else if (set == TCode128Set::B && !InSetB(c)) {
            v << CodeA;
            set = TCode128Set::A;
        }
        // In set A a control character c maps to c + 64 and others to c - 32; for example, tab (9)
        // gives 73 and 'A' (65) gives 33.
        v << (set == TCode128Set::A ? (c < 32 ? c + 64 : c - 32) : c - 32);
        ++i;
    }
    // The start value has weight 1, and each later value is weighted by its position. For example,
    // start B, FNC1, 'A' gives 104 + 1·102 + 2·33 = 272, and 272 % 103 = 66.
    int sum = v[0];
    for (qsizetype k = 1; k < v.size(); ++k)
        sum += int(k) * v[k];
    v << sum % 103;
    return v;
}

QList<int> TCode128Encoder::Encode(const QString& Text, TCode128Set Start) {
    QList<int> widths;
    QList<int> values = Values(Text, Start);
    if (values.isEmpty()) return widths;
    // The stop's pattern is the table's last entry and its only seven-element one.
    values << Stop;
    for (int value : values)
        for (char e : Patterns[std::size_t(value)])
            widths << e - '0';
    return widths;
}
