/*
 * Reads an INI file's bytes into its lines and into sections with their key/value entries. Lines
 * before the first header, comments and lines without a key are dropped. Lookups compare section
 * names and keys without regard to case. Find returns the first section of a name, so Value and
 * Keys see only that section and its first matching key.
 */
#include "tests/fuzz/IniRules.h"

#include "platform/Codec.h"

#include <QRegularExpression>

namespace fuzz {

namespace {

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList IniRules::SplitLines(const QString& text) {
    // CR LF comes first among the alternatives, so "\r\n" counts as one line end, not two.
    static const QRegularExpression end(QStringLiteral("\r\n|\r|\n"));
    // For example, "a\r\nb\n" splits into "a", "b" and "". An empty text gives one empty piece,
    // which the next step removes, leaving no lines.
    QStringList lines = text.split(end);
    // "a\r\n" is one line; the empty piece behind the last line end is no line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

IniRules IniRules::Read(const QByteArray& bytes) {
    IniRules ini;
    ini.Lines = SplitLines(FromWin1252(bytes));
    // Points into Sections. It is taken again from last() after every append, so it is never left
    // behind by a reallocation. While it is null, entries are dropped.
    Section* current = nullptr;
    for (const QString& raw : ini.Lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // For example, "[ a ] x" gives the section "a"; text after the first "]" is ignored.
            // "[]" gives a section with an empty name.
            if (close > 0) {
                ini.Sections.append({line.mid(1, close - 1).trimmed(), {}});
                current = &ini.Sections.last();
            }
            continue; // a "[" line without "]" is neither header nor entry
        }
        // The line is already trimmed, so " ;x=1" is a comment too.
        if (!current || line.startsWith(u';')) continue;
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty()) continue;
        current->Entries.append({key, line.mid(eq + 1).trimmed()});
    }
    return ini;
}

const IniRules::Section* IniRules::Find(const QString& section) const {
    for (const Section& s : Sections)
        if (same(s.Name, section)) return &s;
    return nullptr;
}

std::optional<QString> IniRules::Value(const QString& section, const QString& key) const {
    if (const Section* s = Find(section))
        for (const Entry& e : s->Entries)
            if (same(e.Key, key)) return e.Value;
    return std::nullopt;
}

QStringList IniRules::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = Find(section))
        for (const Entry& e : s->Entries)
            keys << e.Key;
    return keys;
}

} // namespace fuzz
