#pragma once
// One entry line of a language file: component name, property and value, cut with the
// word tokenizer at "." and "=". A line break inside a value is the byte 0xB6 (the
// pilcrow of Windows-1252).
#include <QString>

struct TLanguageEntry {
    QString Component;
    QString Property;
    QString Value; // as written, pilcrows kept
};

enum class TextProperty { None, Caption, Hint, Item, Title, Strings };

struct TTextPropertyRef {
    TextProperty Kind = TextProperty::None;
    int Index = 0; // for Item[n], Title[n] and Strings[n]
};

TLanguageEntry CutEntryLine(const QString& line);
// Letter case does not matter; of an indexed property only its prefix is compared, and
// the index is read loosely from the three characters behind the "[".
TTextPropertyRef ParseTextProperty(const QString& property);

inline constexpr QChar LanguageLineBreak = QChar(0xB6);
// Pilcrow to the line break of Qt texts.
QString DecodeLanguageValue(const QString& value);
// Line breaks (CR LF, a lone CR or a lone LF) to one pilcrow each.
QString EncodeLanguageValue(const QString& text);

// A form's component name up to its first "_": second instances share the section.
QString FormBaseName(const QString& name);
// Component and section names: only a-z and A-Z are folded.
bool SameNameAscii(const QString& a, const QString& b);
