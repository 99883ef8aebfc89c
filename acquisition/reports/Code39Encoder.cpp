/*
 * Turns text into Code 39 element widths. ToBasic maps each ASCII character through FullAscii to
 * one or two basic characters, and Encode wraps that result in the start and stop "*".
 * AppendCharacter looks up each basic character's position in Alphabet and appends its nine
 * pattern elements as widths of 1 (narrow) or 2 (wide). The result alternates bar and space, bar
 * first, with a narrow gap of 1 between characters.
 */
#include "acquisition/reports/Code39Encoder.h"

#include <array>
#include <string_view>

namespace {

// The basic set and the nine elements of each character (bar, space, bar, ...), w wide.
constexpr std::string_view Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Entry i is the pattern of Alphabet[i], so both must keep the same order; 44 entries cover the 43
// basic characters plus "*".
constexpr std::array<std::string_view, 44> Patterns = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};

// Full ASCII: the basic characters that stand for codes 0 to 127.
QString FullAscii(char16_t c) {
    if (c == 0) return QStringLiteral("%U");
    // Control codes 1 to 26 become "$" and a letter: code 1 gives "$A" and code 26 gives "$Z".
    if (c >= 1 && c <= 26) return QString(u'$') + QChar(u'A' + c - 1);
    if (c >= 27 && c <= 31) return QString(u'%') + QChar(u'A' + c - 27);
    if (c == u' ' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return QString(QChar(c));
    // Codes 33 to 44 ("!" to ",") become "/A" to "/L".
    if (c >= u'!' && c <= u',') return QString(u'/') + QChar(u'A' + c - u'!');
    if (c == u'/') return QStringLiteral("/O");
    if (c == u':') return QStringLiteral("/Z");
    // Codes 59 to 63 (";" to "?") become "%F" to "%J".
    if (c >= u';' && c <= u'?') return QString(u'%') + QChar(u'F' + c - u';');
    if (c == u'@') return QStringLiteral("%V");
    // Codes 91 to 95 ("[" to "_") become "%K" to "%O".
    if (c >= u'[' && c <= u'_') return QString(u'%') + QChar(u'K' + c - u'[');
    if (c == u'`') return QStringLiteral("%W");
    if (c >= u'a' && c <= u'z') return QString(u'+') + QChar(u'A' + c - u'a');
    // Codes 123 to 127 become "%P" to "%T", so every code from 0 to 127 has a mapping.
    if (c >= u'{' && c <= 127) return QString(u'%') + QChar(u'P' + c - u'{');
    // This is reached only for codes above 127, and ToBasic rejects those before calling.
    return {};
}

void AppendCharacter(QList<int>& Widths, char16_t c) {
    // c must be one of Alphabet's characters, or find gives no valid index; every character
    // FullAscii produces qualifies, and so does "*".
    const std::string_view p = Patterns[Alphabet.find(char(c))];
    // With no gap before the first character, the list starts with a bar. n characters give n * 10
    // - 1 widths, so the text "A" (three characters with the stars) gives 29.
    if (!Widths.isEmpty()) Widths << 1; // the gap between two characters
    for (char e : p)
        Widths << (e == 'w' ? 2 : 1);
}

} // namespace

std::optional<QString> TCode39Encoder::ToBasic(const QString& Text) {
    QString r;
    for (QChar c : Text) {
        // A single character above 127 rejects the whole text, not only that character.
        if (c.unicode() > 127) return std::nullopt;
        r += FullAscii(c.unicode());
    }
    return r;
}

QList<int> TCode39Encoder::Encode(const QString& Text) {
    const std::optional<QString> basic = ToBasic(Text);
    // FullAscii never returns an empty string for codes 0 to 127, so basic is empty only when Text
    // is empty.
    if (!basic || basic->isEmpty()) return {};
    QList<int> widths;
    AppendCharacter(widths, u'*');
    for (QChar c : *basic)
        AppendCharacter(widths, c.unicode());
    AppendCharacter(widths, u'*');
    return widths;
}
