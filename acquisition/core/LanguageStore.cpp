/*
 * Reads and writes language files as ordered lists of named sections. SplitLanguageLines turns the
 * bytes into lines, Parse groups them under "[...]" headers, and Serialize writes them back with
 * CR LF; LoadFile and SaveFile wrap these around the file on disk.
 */
#include "acquisition/core/LanguageStore.h"

#include "acquisition/core/LanguageEntry.h"
#include "platform/Codec.h"

#include <QFile>
#include <QSaveFile>

QStringList SplitLanguageLines(const QByteArray& bytes) {
    QByteArray text = bytes;
    const qsizetype nul = text.indexOf('\0');
    // Everything after a byte 0 is ignored, further lines included.
    if (nul >= 0) text.truncate(nul);
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines << FromWin1252(text.mid(start, i - start));
            // CR LF ends one line, so "a\r\nb" gives two lines, while "a\n\nb" gives three with an
            // empty one in the middle.
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A last line without a line end is still kept; a trailing line end adds no empty line.
    if (start < text.size()) lines << FromWin1252(text.mid(start));
    return lines;
}

void TLanguageStore::Parse(const QByteArray& bytes) {
    Sections.clear();
    for (const QString& line : SplitLanguageLines(bytes)) {
        // The header's first and last characters are cut off, so "[FormMain]" gives the name
        // FormMain.
        if (line.startsWith(u'['))
            Sections.append({line.mid(1, line.size() - 2), {}});
        else if (!Sections.isEmpty())
            Sections.last().Lines << line;
    }
}

QByteArray TLanguageStore::Serialize() const {
    QByteArray out;
    for (const TLanguageSection& s : Sections) {
        out += ToWin1252(u'[' + s.Name + u']') + "\r\n";
        for (const QString& line : s.Lines)
            out += ToWin1252(line) + "\r\n";
    }
    return out;
}

bool TLanguageStore::LoadFile(const QString& path) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    // Reached only after a complete read, so a failed read leaves the sections untouched.
    Parse(bytes);
    return true;
}

bool TLanguageStore::SaveFile(const QString& path, QString* error) const {
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(Serialize());
        if (f.commit()) return true;
    }
    if (error) *error = f.errorString();
    return false;
}

int TLanguageStore::IndexOf(const QString& name) const {
    for (qsizetype i = 0; i < Sections.size(); ++i)
        if (SameNameAscii(Sections.at(i).Name, name)) return int(i);
    return -1;
}
