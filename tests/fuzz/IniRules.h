#pragma once
// An INI file as the Windows profile-string rules read it, written from those rules
// and not from the program's reader, so that the fuzz targets can hold one against the
// other: CR LF, a lone CR or a lone LF ends a line; a section starts at a line whose
// first non-blank character is "[" and runs to the next; its name is what stands
// between the "[" and the first "]", without blanks around it; "key=value" lines, key
// and value without blanks around them, ";" lines are comments; names match without
// regard to case and the first match counts.
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fuzz {

struct IniRules {
    struct Entry {
        QString Key;
        QString Value;
    };
    struct Section {
        QString Name;
        QList<Entry> Entries; // in file order, equal keys included
    };

    QStringList Lines;
    QList<Section> Sections; // in file order, equal names included

    static IniRules Read(const QByteArray& bytes);
    // The lines of a text: every line end ends one line, a last line needs none.
    static QStringList SplitLines(const QString& text);

    const Section* Find(const QString& section) const;
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QStringList Keys(const QString& section) const;
};

} // namespace fuzz
