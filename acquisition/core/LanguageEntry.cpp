/*
 * Cuts language-file entry lines into component, property and value, and converts values and names
 * between file text and form text. CutEntryLine and ParseTextProperty feed the applying of lines,
 * EncodeLanguageValue feeds collecting, and DecodeLanguageValue reverses it.
 */
#include "acquisition/core/LanguageEntry.h"

#include "common/Helpers.h"

TLanguageEntry CutEntryLine(const QString& line) {
    GWType state;
    // Both "." and "=" delimit, so the component is the word before the first delimiter and the
    // property the word after it.
    InitWord(state, line, MakeDelimiters(".="));
    TLanguageEntry e;
    e.Component = GetWord(state);
    e.Property = GetWord(state);
    e.Value = GetRest(state); // skips the delimiters behind the property
    return e;
}

TTextPropertyRef ParseTextProperty(const QString& property) {
    const QString p = UpperGermanAscii(property);
    auto indexed = [&](const QString& prefix, TextProperty kind) -> TTextPropertyRef {
        // Only three characters after the prefix are read, so for "ITEM[1000]" the index comes
        // from the text "100".
        return {kind, StrToIntLoose(p.mid(prefix.size(), 3))};
    };
    if (p == QLatin1String("CAPTION")) return {TextProperty::Caption, 0};
    if (p == QLatin1String("HINT")) return {TextProperty::Hint, 0};
    if (p.left(5) == QLatin1String("ITEM[")) return indexed(QStringLiteral("ITEM["), TextProperty::Item);
    if (p.left(6) == QLatin1String("TITLE[")) return indexed(QStringLiteral("TITLE["), TextProperty::Title);
    if (p.left(8) == QLatin1String("STRINGS["))
        return indexed(QStringLiteral("STRINGS["), TextProperty::Strings);
    return {};
}

QString DecodeLanguageValue(const QString& value) {
    QString s = value;
    s.replace(LanguageLineBreak, u'\n');
    return s;
}

QString EncodeLanguageValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += LanguageLineBreak;
            // A CR LF pair becomes a single pilcrow, which DecodeLanguageValue turns back into one
            // "\n"; the CR does not survive the round trip.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else if (c == u'\n') {
            out += LanguageLineBreak; // Qt's own line break
        } else {
            out += c;
        }
    }
    return out;
}

QString FormBaseName(const QString& name) {
    const qsizetype u = name.indexOf(u'_');
    return u < 0 ? name : name.left(u);
}

bool SameNameAscii(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        // Only a-z are folded to A-Z, by subtracting 32; umlauts and all other characters must
        // match exactly.
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}
