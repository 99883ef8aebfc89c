// Language files of any content. The store holds the sections the format's rules give
// (read here from the rules, not with the store's reader) and writes them back so that
// they read again the same; a form's section sets exactly the texts the rules say; and
// the texts collected from a form, applied to a blank copy of it, give its texts back.
#include "acquisition/core/FormTexts.h"
#include "acquisition/core/LanguageEntry.h"
#include "acquisition/core/LanguageStore.h"
#include "common/Helpers.h"
#include "platform/Codec.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/IniRules.h"

#include <map>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// Scratch file that SaveFile writes and LoadFile reads back.
QString g_path;

struct Section {
    QString Name;
    QStringList Lines;
    bool operator==(const Section&) const = default;
};

// The rules of the format: a byte 0 ends the text; CR LF, CR or LF ends a line; a line
// beginning with "[" opens a section named by the line without its first and last
// character; other lines belong to the section above, and above the first they are lost.
QList<Section> ReadByRules(const QByteArray& bytes) {
    // The text up to the first NUL, or all of it when there is none.
    const QByteArray text = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    QList<Section> sections;
    for (const QString& line : fuzz::IniRules::SplitLines(FromWin1252(text))) {
        // Lines are not trimmed, so " [x]" is an ordinary line. The name drops the first and last
        // character whatever the last one is: "[ab]" gives "ab", "[ab" gives "a", and "[" gives an
        // empty name.
        if (!line.isEmpty() && line.front() == u'[')
            sections.append({line.size() < 2 ? QString() : line.sliced(1, line.size() - 2), {}});
        else if (!sections.isEmpty())
            sections.last().Lines.append(line);
    }
    return sections;
}

// Copies the store's sections into the shape ReadByRules gives, so the two can be compared with
// ==.
QList<Section> Held(const TLanguageStore& store) {
    QList<Section> out;
    for (const TLanguageSection& s : store.Sections)
        out.append({s.Name, s.Lines});
    return out;
}

// Only a to z change case. So SameAscii treats "ä" and "Ä" as different, while "a" and "A" match.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool SameAscii(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i].unicode()) != UpperAscii(b[i].unicode())) return false;
    return true;
}

// The word tokenizer's rules with "." and "=" as delimiters: skip delimiters, take the
// word up to the next one; the value is the rest behind the delimiters after the property.
struct Cut {
    QString Component, Property, Value;
};

// For example, "..Btn.Caption==Hi.x" gives Component "Btn", Property "Caption" and Value "Hi.x":
// the leading dots are skipped, "Btn" runs to the ".", then "Caption" runs to the "=", both "="
// are skipped, and the rest is kept whole. A line without a delimiter becomes all Component.
Cut CutByRules(const QString& line) {
    auto delimiter = [](QChar c) { return c == u'.' || c == u'='; };
    qsizetype p = 0;
    auto skip = [&] {
        while (p < line.size() && delimiter(line[p]))
            ++p;
    };
    auto word = [&] {
        skip();
        const qsizetype from = p;
        while (p < line.size() && !delimiter(line[p]))
            ++p;
        return line.mid(from, p - from);
    };
    Cut c;
    c.Component = word();
    c.Property = word();
    skip();
    c.Value = line.mid(p);
    return c;
}

// What a form holds, per component: caption, hint and three list texts.
struct Texts {
    QString Caption, Hint;
    QStringList Items;
    bool operator==(const Texts&) const = default;
};

struct FormState {
    QString Caption;
    // A std::map keeps names in order, so two states compare equal regardless of the order in
    // which their components were filled.
    std::map<QString, Texts> Components; // by name
    bool operator==(const FormState&) const = default;
};

// The classes that add gives components, one chosen per name by a hash.
const char* const ClassNames[] = {
    "TButton",   "TBitBtn",     "TRxSpeedButton", "TElPopupButton", "TSpeedButton", "TSpeedItem",
    "TCheckBox", "TElCheckBox", "TLabel",         "TGroupBox",      "TMenuItem",    "TTabSheet",
    "TComboBox", "TElComboBox", "TStrHolder",     "TRxDBGrid",      "TPanel"};

// Which property kinds each class takes, by the rules. List kinds come with their "[" prefix, as
// ApplyByRules passes them.
bool Takes(const QString& cls, const QString& property) {
    static const QStringList caption = {"TButton",      "TBitBtn",     "TRxSpeedButton", "TElPopupButton",
                                        "TSpeedButton", "TSpeedItem",  "TMenuItem",      "TTabSheet",
                                        "TCheckBox",    "TElCheckBox", "TLabel",         "TGroupBox"};
    static const QStringList hint = {"TButton",      "TBitBtn",     "TRxSpeedButton", "TElPopupButton",
                                     "TSpeedButton", "TSpeedItem",  "TMenuItem",      "TTabSheet",
                                     "TCheckBox",    "TElCheckBox", "TGroupBox",      "TComboBox",
                                     "TElComboBox"};
    if (property == u"CAPTION") return caption.contains(cls);
    if (property == u"HINT") return hint.contains(cls);
    if (property == u"ITEM[") return cls == u"TComboBox";
    if (property == u"TITLE[") return cls == u"TRxDBGrid";
    if (property == u"STRINGS[") return cls == u"TStrHolder";
    return false;
}

// These classes get ListSize items in Initial. Takes grants ITEM[ only to TComboBox, so a
// TElComboBox's items are never set.
bool HasList(const QString& cls) {
    return cls == u"TComboBox" || cls == u"TElComboBox" || cls == u"TStrHolder" || cls == u"TRxDBGrid";
}

constexpr int ListSize = 3;

struct Component {
    QString Name, Class;
};

// A section's lines applied to a form by the rules.
void ApplyByRules(FormState& form, const QString& formName, const QList<Component>& components,
                  const QStringList& lines) {
    // The form name up to its first "_": "FormMain_2" gives "FormMain". A name without "_" is used
    // whole.
    const QString base = formName.left(formName.indexOf(u'_') < 0 ? formName.size() : formName.indexOf(u'_'));
    for (const QString& line : lines) {
        const Cut c = CutByRules(line);
        QString property;
        for (const QChar ch : c.Property)
            property.append(QChar(UpperAscii(ch.unicode())));
        QString value = c.Value;
        // Each U+00B6 in a value becomes a line break.
        value.replace(QChar(0xB6), u'\n');
        QString kind;
        int index = 0;
        if (property == u"CAPTION" || property == u"HINT") {
            kind = property;
        } else {
            // No prefix starts another, so at most one of them matches. The index comes from the
            // next three characters: "ITEM[12]" passes "12]" to StrToIntLoose.
            for (const char* prefix : {"ITEM[", "TITLE[", "STRINGS["}) {
                const QString pre = QLatin1String(prefix);
                if (property.left(pre.size()) == pre) {
                    kind = pre;
                    index = StrToIntLoose(property.mid(pre.size(), 3));
                }
            }
        }
        // An exact, case-sensitive match on the base. add never makes a component of that name, so
        // such a line sets the form's caption and no component's.
        if (kind == u"CAPTION" && c.Component == base) form.Caption = value;
        const Component* target = nullptr;
        // The first component whose name matches ignoring ASCII case; the line's spelling of the
        // name does not matter.
        for (const Component& k : components)
            if (SameAscii(k.Name, c.Component)) {
                target = &k;
                break;
            }
        if (!target || kind.isEmpty() || !Takes(target->Class, kind)) continue;
        Texts& t = form.Components[target->Name];
        if (kind == u"CAPTION")
            t.Caption = value;
        else if (kind == u"HINT")
            t.Hint = value;
        else if (index >= 0 && index < ListSize)
            t.Items[index] = value;
    }
}

// The form's texts kept beside its components, as the widgets would keep them.
class Recorder : public TTextAccess {
public:
    // Texts are kept by object name. Form marks the one object whose caption is the form's own.
    FormState State;
    QObject* Form = nullptr;
    // operator[] creates empty texts for a name not yet held.
    Texts& Of(QObject* o) { return State.Components[o->objectName()]; }
    QString Caption(QObject* o, TextClass) override { return o == Form ? State.Caption : Of(o).Caption; }
    void SetCaption(QObject* o, TextClass, const QString& text) override {
        if (o == Form)
            State.Caption = text;
        else
            Of(o).Caption = text;
    }
    QString Hint(QObject* o, TextClass) override { return Of(o).Hint; }
    void SetHint(QObject* o, TextClass, const QString& text) override { Of(o).Hint = text; }
    int ItemCount(QObject* o, TextClass) override { return int(Of(o).Items.size()); }
    QString ItemText(QObject* o, TextClass, int i) override { return Of(o).Items.at(i); }
    void SetItemText(QObject* o, TextClass, int i, const QString& text) override {
        // Checked before writing, so an index ApplyTextLines should not use fails as a broken rule
        // rather than an out-of-range write.
        fuzz::Check(i >= 0 && i < Of(o).Items.size(), "an index outside a list changes nothing",
                    o->objectName() + QStringLiteral(" %1").arg(i));
        Of(o).Items[i] = text;
    }
};

// With fill "#", the texts are "#form", "#caption", "#hint" and "#0" to "#2", so any text a
// section leaves alone stays visible. An empty fill gives the blank copy.
FormState Initial(const QList<Component>& components, const QString& fill) {
    FormState s;
    s.Caption = fill.isEmpty() ? QString() : fill + QStringLiteral("form");
    for (const Component& c : components) {
        Texts& t = s.Components[c.Name];
        t.Caption = fill.isEmpty() ? QString() : fill + QStringLiteral("caption");
        t.Hint = fill.isEmpty() ? QString() : fill + QStringLiteral("hint");
        if (HasList(c.Class))
            for (int i = 0; i < ListSize; ++i)
                t.Items << (fill.isEmpty() ? QString() : fill + QString::number(i));
    }
    return s;
}

QString Describe(const FormState& s) {
    QString out = QStringLiteral("form: ") + s.Caption + u'\n';
    for (const auto& [name, t] : s.Components)
        out += name + QStringLiteral(": ") + t.Caption + u'|' + t.Hint + u'|' + t.Items.join(u',') + u'\n';
    return out;
}

// CutByRules skips delimiters before a value, so a collected text loses its leading "." and "="
// when read back: "=.x" comes back as "x".
QString WithoutLeadingDelimiters(QString s) {
    while (!s.isEmpty() && (s.front() == u'.' || s.front() == u'='))
        s.remove(0, 1);
    return s;
}

// The text before the first "="; a line without one gives an empty key.
QString KeyOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

void CheckForm(const TLanguageStore& store, const QByteArray& input) {
    // A form named like the first section, when that can be a component name.
    const QString leading = store.Sections.isEmpty() ? QString() : store.Sections[0].Name;
    // A name with "." or "=" would be cut apart by CutByRules. Such a name, or one whose
    // FormBaseName is empty, falls back to "FormMain".
    const bool usable =
        !FormBaseName(leading).isEmpty() && !leading.contains(u'.') && !leading.contains(u'=');
    const QString formName = usable ? leading : QStringLiteral("FormMain");
    const QString base = FormBaseName(formName);
    // No section of the base's name means no lines, but the form is still built and collected.
    const int at = store.IndexOf(base);
    const QStringList lines = at < 0 ? QStringList() : store.Sections[at].Lines;

    // The components the section names (and a few), each of one class, no two of one name.
    QList<Component> components;
    auto add = [&](const QString& name) {
        // Names starting "qt_" are skipped, and so is the base, which names the form itself.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || SameAscii(name, base)) return;
        for (const Component& c : components)
            if (SameAscii(c.Name, name)) return;
        // The class comes from a hash of the name plus the input's size. It is fixed within a run
        // but differs between inputs. h wraps around as an unsigned number.
        uint h = 0;
        for (const QChar ch : name)
            h = h * 31 + ch.unicode();
        h += input.size();
        components.append({name, QLatin1String(ClassNames[h % std::size(ClassNames)])});
    };
    // At most 64 names come from the lines, then the three fixed names. A name already present,
    // ignoring ASCII case, is skipped.
    for (const QString& line : lines)
        if (components.size() < 64) add(CutByRules(line).Component);
    for (const char* fixed : {"BtExit", "Label1", "T"})
        add(QLatin1String(fixed));

    // The form owns every component object and deletes them when it goes out of scope at the end
    // of CheckForm.
    QObject form;
    form.setObjectName(formName);
    for (const Component& c : components) {
        auto* o = new QObject(&form);
        o->setObjectName(c.Name);
        o->setProperty("vclClass", c.Class);
    }

    // Applying the section.
    Recorder first;
    first.Form = &form;
    first.State = Initial(components, QStringLiteral("#"));
    FormState expected = first.State;
    // The program and the rules apply the same lines to equal "#" states, so every text either one
    // sets or leaves alone must agree.
    ApplyTextLines(&form, lines, first);
    ApplyByRules(expected, formName, components, lines);
    fuzz::Check(first.State == expected, "a section sets the texts its lines name",
                Describe(first.State) + QStringLiteral("expected:\n") + Describe(expected));

    // Collecting adds only missing keys, behind the lines the section has.
    QStringList merged = lines;
    // merged starts as the section's lines; collecting may only append behind them.
    CollectFormTexts(&form, merged, first);
    fuzz::Check(merged.mid(0, lines.size()) == lines, "collecting keeps the section's lines");
    QStringList keys;
    for (const QString& line : lines)
        keys << KeyOf(line);
    // Each appended key is also added to keys, so a key appended twice breaks the rule as well.
    for (const QString& line : merged.mid(lines.size())) {
        fuzz::Check(!keys.contains(KeyOf(line)), "collecting adds only keys the section lacks", line);
        keys << KeyOf(line);
    }

    // Collected into an empty section and applied to a blank copy: the texts come back.
    QStringList collected;
    CollectFormTexts(&form, collected, first);
    Recorder second;
    second.Form = &form;
    second.State = Initial(components, QString());
    ApplyTextLines(&form, collected, second);
    // A text that HasNonBlank rejects is expected back empty; any other text comes back without
    // its leading delimiters.
    auto back = [](const QString& text) {
        return HasNonBlank(text) ? WithoutLeadingDelimiters(text) : QString();
    };
    fuzz::Check(second.State.Caption == back(first.State.Caption), "the form's caption comes back",
                first.State.Caption);
    for (const Component& c : components) {
        const Texts& was = first.State.Components[c.Name];
        const Texts& is = second.State.Components[c.Name];
        // Hints of TGroupBox, TMenuItem and TTabSheet are applied by the rules but not held to
        // come back after collecting.
        const bool hintCollected = Takes(c.Class, QStringLiteral("HINT")) && c.Class != u"TGroupBox" &&
                                   c.Class != u"TMenuItem" && c.Class != u"TTabSheet";
        if (Takes(c.Class, QStringLiteral("CAPTION")))
            fuzz::Check(is.Caption == back(was.Caption), "a caption comes back", c.Name + u' ' + was.Caption);
        if (hintCollected)
            fuzz::Check(is.Hint == back(was.Hint), "a hint comes back", c.Name + u' ' + was.Hint);
        // TElComboBox items are skipped, since the rules never set them.
        if (HasList(c.Class) && c.Class != u"TElComboBox")
            for (int i = 0; i < ListSize; ++i)
                fuzz::Check(is.Items[i] == back(was.Items[i]), "a list text comes back",
                            c.Name + u' ' + was.Items[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("fuzz.lng"));
    return 0;
}

// Runs in three steps. The store's parse is held against the rules. Its serialized bytes and a
// save and reload are then checked. Finally CheckForm checks how the first section applies to and
// is collected from a form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    TLanguageStore store;
    store.Parse(input);
    const QList<Section> rules = ReadByRules(input);
    fuzz::Check(Held(store) == rules, "the store holds the sections the rules give");
    for (qsizetype i = 0; i < rules.size(); ++i) {
        qsizetype first = 0;
        // Finds the first section whose name matches ignoring ASCII case. The loop always stops,
        // at i at the latest, because a section matches itself.
        while (!SameAscii(rules[first].Name, rules[i].Name))
            ++first;
        fuzz::Check(store.IndexOf(rules[i].Name) == first, "the first section of a name counts",
                    rules[i].Name);
    }

    // Written and read again: the same sections, and the same bytes once more.
    const QByteArray written = store.Serialize();
    QByteArray expected;
    for (const Section& s : rules) {
        // The expected bytes: each header and each line in Windows-1252, followed by CR LF. The
        // original line ends and everything after a NUL are gone.
        expected += ToWin1252(u'[' + s.Name + u']') + "\r\n";
        for (const QString& line : s.Lines)
            expected += ToWin1252(line) + "\r\n";
    }
    fuzz::Check(written == expected, "every line is written with CR LF after it");
    QString error;
    fuzz::Check(store.SaveFile(g_path, &error), "the file can be saved", error);
    TLanguageStore again;
    // LoadFile must succeed and give the same sections, and saving again must give the same bytes.
    fuzz::Check(again.LoadFile(g_path) && Held(again) == rules, "a saved file reads back");
    fuzz::Check(again.Serialize() == written, "a saved file saves the same bytes again");

    CheckForm(store, input);
    return 0;
}
