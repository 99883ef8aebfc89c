#pragma once
// The sections of a language file: one per form, each a list of lines kept exactly as
// written. Files are Windows-1252 with CR LF after every line; reading also takes a
// lone CR or LF as a line end, and a byte 0 ends the text. Lines above the first
// section header are dropped.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TLanguageSection {
    QString Name;
    QStringList Lines;
};

class TLanguageStore {
public:
    QList<TLanguageSection> Sections;

    // Replaces the sections by those of the text.
    void Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    // False when the file is missing or unreadable: the sections stay as they were.
    bool LoadFile(const QString& path);
    // Through a replace: a failed write keeps the old file. False with the reason.
    bool SaveFile(const QString& path, QString* error) const;

    // The first section whose name matches, ASCII letters folded; -1 when none.
    int IndexOf(const QString& name) const;
};

// The text split into lines as a language file is read.
QStringList SplitLanguageLines(const QByteArray& bytes);
