/*
 * Reads and writes INI files by loading all lines afresh on every call, decoded from Windows-1252.
 * A lookup finds the first section of that name ignoring case, ends it at the next header, and
 * takes the first matching key line inside it. A write gets its lines from linesForWrite, which
 * refuses a file that exists but cannot be read. It edits those lines with setValue, then writes
 * the whole file back through QSaveFile with CR LF line ends. Every write failure throws
 * IniFileError.
 */
#include "platform/IniFile.h"

#include "platform/Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// `unreadable` (when asked) receives why a file that exists could not be read.
QStringList readLines(const QString& fileName, QString* unreadable = nullptr) {
    QFile f(fileName);
    // A missing file gives an empty list and leaves the reason null. Only a file that exists but
    // cannot be opened sets a reason, with fixed text when Qt gives none.
    if (!f.open(QIODevice::ReadOnly)) {
        if (unreadable && QFileInfo::exists(fileName))
            *unreadable = f.errorString().isEmpty() ? QStringLiteral("nicht lesbar") : f.errorString();
        return {};
    }
    const QString text = FromWin1252(f.readAll());
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CR, LF and CR LF each end one line. Example: "a\r\nb\rc" gives a, b and c. Empty lines
        // between others are kept.
        if (c == u'\r' || c == u'\n') {
            lines.append(cur);
            cur.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else {
            cur.append(c);
        }
    }
    // A final line without an end is kept, and a trailing line end adds no empty line.
    if (!cur.isEmpty()) lines.append(cur);
    return lines;
}

// Text after the first "]" is ignored. Example: "[ Ports ] x" names section Ports.
bool isSectionLine(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return false;
    const qsizetype end = t.indexOf(u']');
    if (end < 0) return false;
    if (name) *name = t.mid(1, end - 1).trimmed();
    return true;
}

// Comment lines starting with ";" and header lines are never keys. Splitting at the first "="
// makes "a = b=c" give key a and value "b=c". A line that starts with "=" is rejected.
bool isKeyLine(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) return false;
    if (key) *key = t.left(eq).trimmed();
    if (value) *value = t.mid(eq + 1).trimmed();
    return !t.left(eq).trimmed().isEmpty();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the first section of that name, or -1.
qsizetype findSection(const QStringList& lines, const QString& section) {
    // Only the first section of a name counts; a later section of the same name is unseen by every
    // read and write.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines[i], &name) && sameName(name, section)) return i;
    }
    return -1;
}

// One past the last line belonging to the section starting at `start`.
qsizetype sectionEnd(const QStringList& lines, qsizetype start) {
    // A section runs up to the next header or the end of the file, including any blank and comment
    // lines.
    qsizetype i = start + 1;
    while (i < lines.size() && !isSectionLine(lines[i], nullptr))
        ++i;
    return i;
}

bool findValue(const QStringList& lines, const QString& section, const QString& key, QString* value,
               qsizetype* lineIndex = nullptr) {
    const qsizetype s = findSection(lines, section);
    if (s < 0) return false;
    const qsizetype e = sectionEnd(lines, s);
    for (qsizetype i = s + 1; i < e; ++i) {
        QString k, v;
        if (isKeyLine(lines[i], &k, &v) && sameName(k, key)) {
            if (value) *value = v;
            if (lineIndex) *lineIndex = i;
            return true;
        }
    }
    return false;
}

// Every line, the last included, ends with CR LF. Characters outside the code page are written as
// "?".
void writeLines(const QString& fileName, const QStringList& lines) {
    QByteArray data;
    for (const QString& l : lines) {
        data += ToWin1252(l);
        data += "\r\n";
    }
    // QSaveFile replaces the file only on commit, after all data has been written. With the
    // fallback, the file is written in place instead.
    QSaveFile f(fileName);
    // A folder that only lets us change the file in place still gets its settings.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        throw IniFileError(QStringLiteral("Fehler beim Schreiben der Datei %1: %2")
                               .arg(QFileInfo(fileName).absoluteFilePath(), f.errorString()));
    }
}

} // namespace

// Example: "$FFFFFFFF" and "0xFFFFFFFF" give -1 through the unsigned wrap. "-0x10" gives -16, and
// "-$80000000" gives INT_MIN. The decimal "4294967296" is out of range and fails.
bool IniFile::ParseInteger(const QString& text, int& value) {
    QString t = text.trimmed();
    bool neg = false;
    if (t.startsWith(u'-')) {
        neg = true;
        t = t.mid(1);
    } else if (t.startsWith(u'+')) {
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    }
    if (t.isEmpty()) return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return false;
    const qlonglong s = neg ? -v : v;
    if (base == 16 && !neg && v <= 0xFFFFFFFFLL) {
        value = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    if (s < INT_MIN || s > INT_MAX) return false;
    value = static_cast<int>(s);
    return true;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& Default) const {
    QString v;
    return findValue(readLines(FFileName), section, key, &v) ? v : Default;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int Default) const {
    QString v;
    // A value that is present but not a number also gives Default, not 0.
    if (!findValue(readLines(FFileName), section, key, &v)) return Default;
    int r = 0;
    return ParseInteger(v, r) ? r : Default;
}

// Any nonzero integer is true; text such as "true" is not an integer and gives Default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool Default) const {
    return ReadInteger(section, key, Default ? 1 : 0) != 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return findValue(readLines(FFileName), section, key, nullptr);
}

bool IniFile::SectionExists(const QString& section) const {
    return findSection(readLines(FFileName), section) >= 0;
}

QStringList IniFile::ReadSectionKeys(const QString& section) const {
    const QStringList lines = readLines(FFileName);
    QStringList keys;
    const qsizetype s = findSection(lines, section);
    if (s < 0) return keys;
    const qsizetype e = sectionEnd(lines, s);
    for (qsizetype i = s + 1; i < e; ++i) {
        QString k;
        if (isKeyLine(lines[i], &k, nullptr)) keys.append(k);
    }
    return keys;
}

// The lines to change; a file that exists but cannot be read is never replaced.
static QStringList linesForWrite(const QString& fileName) {
    QString unreadable;
    // A missing file leaves the reason null and gives no lines, so the first write creates the
    // file.
    QStringList lines = readLines(fileName, &unreadable);
    if (!unreadable.isNull())
        throw IniFileError(QStringLiteral("Fehler beim Lesen der Datei %1: %2")
                               .arg(QFileInfo(fileName).absoluteFilePath(), unreadable));
    return lines;
}

QHash<QString, QString> IniFile::ReadSectionValues(const QString& section) const {
    const QStringList lines = readLines(FFileName);
    QHash<QString, QString> values;
    const qsizetype s = findSection(lines, section);
    if (s < 0) return values;
    const qsizetype e = sectionEnd(lines, s);
    for (qsizetype i = s + 1; i < e; ++i) {
        QString k, v;
        // Keys are upper-cased before the check, so of "Com1" and "COM1" only the first is kept.
        if (isKeyLine(lines[i], &k, &v) && !values.contains(k.toUpper())) values.insert(k.toUpper(), v);
    }
    return values;
}

namespace {
// Sets one key in the file's lines as a single write would.
void setValue(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    // The whole line is replaced, so the key takes the caller's spelling and any text after the
    // value is lost.
    const QString line = key + u'=' + value;
    qsizetype at = -1;
    if (findValue(lines, section, key, nullptr, &at)) {
        lines[at] = line;
    } else {
        const qsizetype s = findSection(lines, section);
        if (s < 0) {
            // A new section goes at the end of the file, after one blank line unless the last line
            // is already blank.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
            lines.append(u'[' + section + u']');
            lines.append(line);
        } else {
            qsizetype e = sectionEnd(lines, s);
            // After the section's last non-blank line, so blank separators stay where they were.
            while (e - 1 > s && lines[e - 1].trimmed().isEmpty())
                --e;
            lines.insert(e, line);
        }
    }
}
} // namespace

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = linesForWrite(FFileName);
    setValue(lines, section, key, value);
    writeLines(FFileName, lines);
}

void IniFile::WriteValues(const QList<IniValue>& values) {
    QStringList lines = linesForWrite(FFileName);
    // All keys are set on one list in order, so a key given twice ends with its last value.
    for (const IniValue& v : values)
        setValue(lines, v.Section, v.Key, v.Value);
    writeLines(FFileName, lines);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    QStringList lines = linesForWrite(FFileName);
    qsizetype at = -1;
    // Only the first matching line goes. A missing key writes nothing, though a file that cannot
    // be read still throws.
    if (!findValue(lines, section, key, nullptr, &at)) return;
    lines.removeAt(at);
    writeLines(FFileName, lines);
}
