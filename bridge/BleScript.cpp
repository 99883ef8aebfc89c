/*
 * Parses the scripted peripheral's text file into settings, devices and events, and turns the
 * escaped notation of names and texts into raw bytes. Load reads the whole file on each call and
 * reports no error: a missing or unreadable file gives the default settings with no devices and no
 * events.
 */
#include "bridge/BleScript.h"

#include <cctype>
#include <QFile>
#include <QStringList>

QByteArray BleScript::Unescape(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // A lone backslash at the very end of the text is kept as it is.
        if (c != '\\' || i + 1 >= in.size()) {
            out.append(c);
            continue;
        }
        const char e = in[++i];
        switch (e) {
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case 't':
            out.append('\t');
            break;
        case 's':
            out.append(' ');
            break;
        case 'x':
            // Exactly two hex digits: toInt alone would take a sign, a blank or one digit.
            if (i + 2 < in.size() && std::isxdigit(uchar(in[i + 1])) && std::isxdigit(uchar(in[i + 2]))) {
                out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
                i += 2;
                break;
            }
            // Without two hex digits the escape stays as written, so "\xZ" comes out unchanged.
            out.append("\\x");
            break;
        default:
            out.append(e);
            break;
        }
    }
    return out;
}

BleScript BleScript::Load(const QString& path) {
    BleScript script;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return script;
    const QByteArray all = f.readAll();
    // Only complete lines count: a test may be halfway through appending one.
    const qsizetype end = all.lastIndexOf('\n');
    // A file with no newline at all has no complete line and gives the defaults.
    if (end < 0) return script;
    for (const QByteArray& raw : all.left(end).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype blank = line.indexOf(u' ');
        // The directive is the first word, in any case; a line with an unknown directive is
        // skipped.
        const QString word = line.left(blank < 0 ? line.size() : blank).toLower();
        const QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (word == u"radio") {
            // A later radio or discovery line overrides an earlier one, and any word but off or
            // fail clears the flag.
            script.RadioOff = rest.compare(u"off", Qt::CaseInsensitive) == 0;
        } else if (word == u"discovery") {
            script.DiscoveryFails = rest.compare(u"fail", Qt::CaseInsensitive) == 0;
        } else if (word == u"device") {
            // The last blank splits the name from the kind, so "device My Box" gives the name My
            // with the unknown kind box, which falls back to mldp. A name with blanks needs \s.
            const qsizetype last = rest.lastIndexOf(u' ');
            Device d;
            const QString kind = last < 0 ? QStringLiteral("mldp") : rest.mid(last + 1).toLower();
            d.Name = QString::fromUtf8(Unescape(last < 0 ? rest : rest.left(last)));
            if (kind == u"plain")
                d.DeviceKind = Kind::Plain;
            else if (kind == u"unreachable")
                d.DeviceKind = Kind::Unreachable;
            else if (kind == u"gated")
                d.DeviceKind = Kind::Gated;
            script.Devices.append(d);
        } else if (word == u"complete") {
            script.Events.append({EventType::Complete, {}, 0});
        } else if (word == u"notify") {
            script.Events.append({EventType::Notify, Unescape(rest), 0});
        } else if (word == u"readerror") {
            // A status that is not a number reads as 0.
            script.Events.append({EventType::ReadError, {}, rest.toInt()});
        } else if (word == u"disconnect") {
            script.Events.append({EventType::Disconnect, {}, 0});
        }
    }
    return script;
}
