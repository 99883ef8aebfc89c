// INI files of any content: every read holds up, and a write sets its value and
// changes no line but its own (or adds the line, and its section when that is new).
#include "platform/Codec.h"
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

QString g_path;

// The lines as the file holds them: CR, LF or CR LF end a line.
QStringList LinesOf(const QByteArray& bytes) {
    const QString text = FromWin1252(bytes);
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(cur);
            cur.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else {
            cur.append(c);
        }
    }
    if (!cur.isEmpty()) lines.append(cur);
    return lines;
}

// A name or value a caller can write: printable ASCII without the characters that
// would make it another kind of line.
QString Clean(const QByteArray& raw, bool name) {
    QString out;
    for (const char b : raw) {
        const bool printable = b >= 32 && b < 127;
        const bool special = name && (b == '=' || b == '[' || b == ']' || b == ';');
        out.append(printable && !special ? QChar(b) : QChar(u'x'));
    }
    out = out.trimmed();
    if (name && out.isEmpty()) out = QStringLiteral("K");
    return out;
}

bool OnlyOwnLine(const QStringList& before, const QStringList& after, const QString& section,
                 const QString& line) {
    if (after.size() == before.size()) {
        qsizetype changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) {
                if (after[i] != line) return false;
                ++changed;
            }
        return changed <= 1;
    }
    if (after.size() == before.size() + 1) {
        for (qsizetype i = 0; i < after.size(); ++i)
            if (after[i] == line && after.mid(0, i) + after.mid(i + 1) == before) return true;
        return false;
    }
    // A new section at the end, after a blank separator when the last line is not blank.
    const QString header = u'[' + section + u']';
    for (const qsizetype extra : {2, 3}) {
        if (after.size() != before.size() + extra) continue;
        QStringList tail = after.mid(before.size());
        QStringList expected = extra == 3 ? QStringList{QString(), header, line} : QStringList{header, line};
        if (after.mid(0, before.size()) == before && tail == expected) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("fuzz.ini"));
    return 0;
}

// Input: "section|key|value" up to the first NUL, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const qsizetype nul = input.indexOf('\0');
    const QByteArray head = nul < 0 ? QByteArray() : input.left(nul);
    const QByteArray file = nul < 0 ? input : input.mid(nul + 1);
    const QList<QByteArray> parts = head.split('|');
    const QString section = Clean(parts.value(0), true);
    const QString key = Clean(parts.value(1), true);
    const QString value = Clean(parts.value(2), false);

    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::Fail("the fuzz file cannot be written");
        f.write(file);
    }
    IniFile ini(g_path);
    const QStringList before = LinesOf(file);
    // Reads of every section and key the file names.
    for (const QString& line : before) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            const QString name = t.mid(1, t.indexOf(u']') - 1).trimmed();
            for (const QString& k : ini.ReadSectionKeys(name)) {
                ini.ReadString(name, k, QString());
                ini.ReadInteger(name, k, 0);
                ini.ReadBool(name, k, false);
            }
            ini.ReadSectionValues(name);
        }
    }

    ini.WriteString(section, key, value);
    fuzz::Check(ini.ReadString(section, key, QStringLiteral("\x01")) == value, "a written value reads back",
                section + u'/' + key + u'=' + value);
    QFile f(g_path);
    if (!f.open(QIODevice::ReadOnly)) fuzz::Fail("the written file cannot be read");
    const QByteArray written = f.readAll();
    const QStringList after = LinesOf(written);
    fuzz::Check(OnlyOwnLine(before, after, section, key + u'=' + value), "a write changes only its own line",
                FromWin1252(written));
    return 0;
}
