// Scripts of the scripted Bluetooth peripheral of any content, held against the rules
// of its format read here from them: one directive a complete line (a last line without
// its line end does not count yet), "#" lines and blank lines are nothing, the first
// word names the directive without regard to case, names and texts take the escapes
// \r \n \t \\ \s and \xHH (two hex digits, one byte). A script written back from what
// was read, every byte escaped, reads the same again.
#include "bridge/BleScript.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString g_path;

// The escapes; a backslash before any other character stands for that character, and
// one without two hex digits behind "\x" (or at the end) stays as written.
QByteArray UnescapeByRules(const QByteArray& in) {
    auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out.append(in[i]);
            continue;
        }
        const char e = in[i + 1];
        if (e == 'x') {
            if (i + 3 < in.size() && hex(in[i + 2]) && hex(in[i + 3])) {
                out.append(char(in.mid(i + 2, 2).toInt(nullptr, 16)));
                i += 3;
            } else {
                out.append("\\x");
                i += 1;
            }
            continue;
        }
        out.append(e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 's' ? ' ' : e);
        i += 1;
    }
    return out;
}

// Every byte but letters and digits as \xHH, so nothing of it is a blank or a line end.
QByteArray Escape(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out.append(c);
        else
            out.append(QByteArray("\\x") + QByteArray::number(uchar(c), 16).rightJustified(2, '0'));
    }
    return out;
}

BleScript Load(const QByteArray& bytes) {
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::Fail("the script cannot be written");
        f.write(bytes);
    }
    return BleScript::Load(g_path);
}

bool Same(const BleScript& a, const BleScript& b) {
    if (a.RadioOff != b.RadioOff || a.DiscoveryFails != b.DiscoveryFails ||
        a.Devices.size() != b.Devices.size() || a.Events.size() != b.Events.size())
        return false;
    for (qsizetype i = 0; i < a.Devices.size(); ++i)
        if (a.Devices[i].Name != b.Devices[i].Name || a.Devices[i].DeviceKind != b.Devices[i].DeviceKind)
            return false;
    for (qsizetype i = 0; i < a.Events.size(); ++i)
        if (a.Events[i].Type != b.Events[i].Type || a.Events[i].Data != b.Events[i].Data ||
            a.Events[i].Status != b.Events[i].Status)
            return false;
    return true;
}

QByteArray Write(const BleScript& s) {
    QByteArray out = "# written back\n";
    if (s.RadioOff) out += "radio off\n";
    if (s.DiscoveryFails) out += "discovery fail\n";
    for (const BleScript::Device& d : s.Devices) {
        const char* kind = d.DeviceKind == BleScript::Kind::Plain         ? "plain"
                           : d.DeviceKind == BleScript::Kind::Unreachable ? "unreachable"
                           : d.DeviceKind == BleScript::Kind::Gated       ? "gated"
                                                                          : "mldp";
        // A name alone is a device of the MLDP kind; no name is the bare directive.
        out += d.Name.isEmpty() ? QByteArray("device\n")
                                : QByteArray("device ") + Escape(d.Name.toUtf8()) + ' ' + kind + '\n';
    }
    for (const BleScript::Event& e : s.Events) {
        switch (e.Type) {
        case BleScript::EventType::Complete:
            out += "complete\n";
            break;
        case BleScript::EventType::Notify:
            out += "notify " + Escape(e.Data) + '\n';
            break;
        case BleScript::EventType::ReadError:
            out += "readerror " + QByteArray::number(e.Status) + '\n';
            break;
        case BleScript::EventType::Disconnect:
            out += "disconnect\n";
            break;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("script"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const BleScript script = Load(input);

    // The directives by the rules, line for line.
    const qsizetype end = input.lastIndexOf('\n');
    const QList<QByteArray> lines = end < 0 ? QList<QByteArray>() : input.left(end).split('\n');
    qsizetype devices = 0, events = 0;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QString word = line.section(u' ', 0, 0).toLower();
        const QString rest = line.section(u' ', 1).trimmed();
        if (word == u"device") {
            fuzz::Check(devices < script.Devices.size(), "one device for each device line", line);
            const BleScript::Device& d = script.Devices[devices++];
            const QString kind = rest.section(u' ', -1).toLower();
            const bool named = rest.contains(u' ');
            const BleScript::Kind expected = !named                   ? BleScript::Kind::Mldp
                                             : kind == u"plain"       ? BleScript::Kind::Plain
                                             : kind == u"unreachable" ? BleScript::Kind::Unreachable
                                             : kind == u"gated"       ? BleScript::Kind::Gated
                                                                      : BleScript::Kind::Mldp;
            fuzz::Check(d.DeviceKind == expected, "a device is of the kind its line ends with", line);
            const QString name = named ? rest.section(u' ', 0, -2) : rest;
            fuzz::Check(d.Name == QString::fromUtf8(UnescapeByRules(name.toUtf8())),
                        "a device name takes the escapes", line + QStringLiteral(" -> ") + d.Name);
        } else if (word == u"complete" || word == u"notify" || word == u"readerror" ||
                   word == u"disconnect") {
            fuzz::Check(events < script.Events.size(), "one event for each event line", line);
            const BleScript::Event& e = script.Events[events++];
            const BleScript::EventType expected = word == u"complete"    ? BleScript::EventType::Complete
                                                  : word == u"notify"    ? BleScript::EventType::Notify
                                                  : word == u"readerror" ? BleScript::EventType::ReadError
                                                                         : BleScript::EventType::Disconnect;
            fuzz::Check(e.Type == expected, "events keep the order of their lines", line);
            if (e.Type == BleScript::EventType::Notify)
                fuzz::Check(e.Data == UnescapeByRules(rest.toUtf8()), "a notification takes the escapes",
                            line + QStringLiteral(" -> ") + QString::fromLatin1(e.Data.toHex(' ')));
        }
    }
    fuzz::Check(devices == script.Devices.size() && events == script.Events.size(),
                "no device or event without its line");

    // The last line counts only once it is complete; a line added halfway changes nothing.
    fuzz::Check(Same(Load(input.left(end + 1)), script), "an incomplete last line does not count");
    fuzz::Check(Same(Load(input + "device halfway"), script), "a line being appended does not count yet");

    // Written back with every byte escaped, the script reads the same.
    const QByteArray written = Write(script);
    fuzz::Check(Same(Load(written), script), "a script written back reads the same",
                QString::fromLatin1(written));
    return 0;
}
