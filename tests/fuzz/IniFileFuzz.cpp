// INI files of any content, held against the profile-string rules (IniRules, written
// from the rules and not from the reader): every value and key list reads as the rules
// say, and a write sets its value, keeps every other value and changes no line but its
// own (or adds the line, and its section when that is new), with CR LF after each line.
#include "platform/Codec.h"
#include "platform/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/IniRules.h"

#include <climits>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString g_path;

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

QByteArray ReadBack() {
    QFile f(g_path);
    if (!f.open(QIODevice::ReadOnly)) fuzz::Fail("the written file cannot be read");
    return f.readAll();
}

// Every read of the file against the rules.
void CheckReads(const IniFile& ini, const fuzz::IniRules& rules) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString missing = QStringLiteral("\x01");
    for (const fuzz::IniRules::Section& s : rules.Sections) {
        fuzz::Check(ini.SectionExists(s.Name), "a section of the file exists", s.Name);
        fuzz::Check(ini.ReadSectionKeys(s.Name) == rules.Keys(s.Name),
                    "the keys of the first section of a name", s.Name);
        for (const fuzz::IniRules::Entry& e : s.Entries) {
            // A key of a later section of the same name is not seen.
            const std::optional<QString> expected = rules.Value(s.Name, e.Key);
            fuzz::Check(ini.ReadString(s.Name, e.Key, missing) == expected.value_or(missing),
                        "the first match counts", s.Name + u'/' + e.Key + u'=' + expected.value_or(missing));
            fuzz::Check(ini.ValueExists(s.Name, e.Key) == expected.has_value(), "a key of the file exists",
                        e.Key);
            if (expected && decimal.match(*expected).hasMatch())
                fuzz::Check(ini.ReadInteger(s.Name, e.Key, INT_MIN) == expected->toInt(),
                            "a decimal number reads as itself", *expected);
        }
    }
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
    const fuzz::IniRules before = fuzz::IniRules::Read(file);
    CheckReads(ini, before);
    const QString missing = QStringLiteral("\x01");
    fuzz::Check(ini.ReadString(section, key, missing) == before.Value(section, key).value_or(missing),
                "a key the file lacks gives the default", section + u'/' + key);

    ini.WriteString(section, key, value);
    const QByteArray written = ReadBack();
    const fuzz::IniRules after = fuzz::IniRules::Read(written);
    fuzz::Check(written ==
                    (after.Lines.isEmpty() ? QByteArray() : ToWin1252(after.Lines.join(u"\r\n")) + "\r\n"),
                "every line ends with CR LF", FromWin1252(written));
    fuzz::Check(after.Value(section, key) == value, "a written value reads back",
                section + u'/' + key + u'=' + value);
    fuzz::Check(ini.ReadString(section, key, missing) == value, "the reader finds the written value",
                section + u'/' + key + u'=' + value);
    for (const fuzz::IniRules::Section& s : before.Sections) {
        const bool own = s.Name.compare(section, Qt::CaseInsensitive) == 0;
        for (const fuzz::IniRules::Entry& e : s.Entries) {
            if (own && e.Key.compare(key, Qt::CaseInsensitive) == 0) continue;
            fuzz::Check(after.Value(s.Name, e.Key) == before.Value(s.Name, e.Key),
                        "a write keeps every other value", s.Name + u'/' + e.Key);
        }
    }
    fuzz::Check(OnlyOwnLine(before.Lines, after.Lines, section, key + u'=' + value),
                "a write changes only its own line", FromWin1252(written));
    CheckReads(ini, after);
    return 0;
}
