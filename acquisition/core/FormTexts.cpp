/*
 * Moves a form's translatable texts between its components and one language section.
 * FormComponents walks the QObject tree in child order, skipping nested forms and unnamed or
 * Qt-internal objects, and ClassifyComponent maps each object to a TextClass, the "vclClass"
 * property taking precedence over the Qt class. ApplyTextLine cuts an entry, finds the component
 * by name and hands the value to the TTextAccess only when that class takes that property.
 * CollectFormTexts goes over the same components class by class, so a new section's order follows
 * the pass order, not the form's layout.
 */
#include "acquisition/core/FormTexts.h"

#include "acquisition/core/LanguageEntry.h"
#include "common/Helpers.h"

#include <QVariant>

namespace {

// Exact, case-sensitive match; several VCL kinds fold into one class, e.g. TBitBtn and
// TSpeedButton both become Button.
TextClass classByName(const QString& vcl) {
    static const struct {
        const char* name;
        TextClass cls;
    } table[] = {
        {"TButton", TextClass::Button},         {"TBitBtn", TextClass::Button},
        {"TRxSpeedButton", TextClass::Button},  {"TElPopupButton", TextClass::Button},
        {"TDBSpeedButton", TextClass::Button},  {"TSpeedButton", TextClass::Button},
        {"TSpeedItem", TextClass::Button},      {"TCheckBox", TextClass::CheckBox},
        {"TElCheckBox", TextClass::CheckBox},   {"TLabel", TextClass::Label},
        {"TGroupBox", TextClass::GroupBox},     {"TMenuItem", TextClass::MenuItem},
        {"TTabSheet", TextClass::TabSheet},     {"TComboBox", TextClass::ComboBox},
        {"TElComboBox", TextClass::ElComboBox}, {"TStrHolder", TextClass::StrHolder},
        {"TRxDBGrid", TextClass::Grid},
    };
    for (const auto& row : table)
        if (vcl == QLatin1String(row.name)) return row.cls;
    return TextClass::None; // panels, plain grids and the rest take no texts
}

// A form inside a form keeps its own components in its own section, so the walk does not descend
// into it.
bool isNestedForm(const QObject* o) {
    return o->inherits("QMdiSubWindow") || o->inherits("QDialog") || o->inherits("QMainWindow") ||
           QLatin1String(o->metaObject()->className()).startsWith(QLatin1String("TForm"));
}

// Depth first: a named child is listed before its own children. An unnamed object is not listed,
// but its children are still searched; "qt_" names mark Qt's internal children.
void walk(QObject* parent, QList<QObject*>& out) {
    for (QObject* child : parent->children()) {
        if (isNestedForm(child)) continue;
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) out << child;
        walk(child, out);
    }
}

// Compares the key exactly up to the first "=", so "Btn.Caption" and "BTN.Caption" are different
// keys here.
bool hasKey(const QStringList& section, const QString& key) {
    for (const QString& line : section) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq) == key) return true;
    }
    return false;
}

// A blank text is never written and an existing key is never replaced, so collecting a second time
// adds nothing.
void addText(QStringList& section, const QString& key, const QString& value) {
    if (!HasNonBlank(value)) return;
    if (hasKey(section, key)) return;
    section << key + u'=' + EncodeLanguageValue(value);
}

} // namespace

TextClass ClassifyComponent(const QObject* o) {
    const QVariant vcl = o->property("vclClass");
    // Once the property exists it alone decides: an unknown name gives None, with no fall-back to
    // the Qt class.
    if (vcl.isValid()) return classByName(vcl.toString());
    if (o->inherits("TStrHolder")) return TextClass::StrHolder;
    // Must come before the QAbstractButton test, since a QCheckBox is also a QAbstractButton.
    if (o->inherits("QCheckBox")) return TextClass::CheckBox;
    if (o->inherits("QAbstractButton")) return TextClass::Button;
    if (o->inherits("QLabel")) return TextClass::Label;
    if (o->inherits("QGroupBox")) return TextClass::GroupBox;
    if (o->inherits("QAction") || o->inherits("QMenu")) return TextClass::MenuItem;
    if (o->inherits("QComboBox")) return TextClass::ComboBox;
    if (o->inherits("QTableView")) return TextClass::Grid;
    // A Qt tab page has no class of its own: it is a widget held by the QStackedWidget inside a
    // QTabWidget.
    const QObject* p = o->parent();
    if (o->isWidgetType() && p && p->inherits("QStackedWidget") && p->parent() &&
        p->parent()->inherits("QTabWidget"))
        return TextClass::TabSheet;
    return TextClass::None;
}

QList<QObject*> FormComponents(QObject* form) {
    QList<QObject*> out;
    walk(form, out);
    return out;
}

QObject* FindFormComponent(QObject* form, const QString& name) {
    // Builds the whole component list on every call, so applying n lines walks the form n times.
    for (QObject* o : FormComponents(form))
        if (SameNameAscii(o->objectName(), name)) return o;
    return nullptr;
}

void ApplyTextLine(QObject* form, const QString& line, TTextAccess& access) {
    const TLanguageEntry e = CutEntryLine(line);
    const TTextPropertyRef prop = ParseTextProperty(e.Property);
    const QString value = DecodeLanguageValue(e.Value);
    // The form's own caption, found by its base name: an object named "FormMain_2" takes the line
    // "FormMain.Caption". The lookup below still runs, so a component of that name is handled as
    // well.
    if (prop.Kind == TextProperty::Caption && e.Component == FormBaseName(form->objectName()))
        access.SetCaption(form, TextClass::Form, value);
    QObject* c = FindFormComponent(form, e.Component);
    if (!c) return;
    const TextClass cls = ClassifyComponent(c);
    switch (prop.Kind) {
    case TextProperty::Caption:
        // Each property has its own set of accepting classes; a caption for a combo box or a hint
        // for a label is dropped silently.
        if (cls == TextClass::Button || cls == TextClass::MenuItem || cls == TextClass::TabSheet ||
            cls == TextClass::CheckBox || cls == TextClass::Label || cls == TextClass::GroupBox)
            access.SetCaption(c, cls, value);
        break;
    case TextProperty::Hint:
        if (cls == TextClass::Button || cls == TextClass::MenuItem || cls == TextClass::TabSheet ||
            cls == TextClass::CheckBox || cls == TextClass::GroupBox || cls == TextClass::ComboBox ||
            cls == TextClass::ElComboBox)
            access.SetHint(c, cls, value);
        break;
    case TextProperty::Item:
    case TextProperty::Title:
    case TextProperty::Strings: {
        const TextClass wanted = prop.Kind == TextProperty::Item    ? TextClass::ComboBox
                                 : prop.Kind == TextProperty::Title ? TextClass::Grid
                                                                    : TextClass::StrHolder;
        // Item goes only to ComboBox, Title to Grid and Strings to StrHolder. The index is checked
        // against the current count, so Item[5] on a three-item combo box changes nothing.
        if (cls == wanted && prop.Index >= 0 && prop.Index < access.ItemCount(c, cls))
            access.SetItemText(c, cls, prop.Index, value);
        break;
    }
    case TextProperty::None:
        break;
    }
}

void ApplyTextLines(QObject* form, const QStringList& lines, TTextAccess& access) {
    for (const QString& line : lines)
        ApplyTextLine(form, line, access);
}

void CollectFormTexts(QObject* form, QStringList& section, TTextAccess& access) {
    addText(section, FormBaseName(form->objectName()) + QLatin1String(".Caption"),
            access.Caption(form, TextClass::Form));
    const QList<QObject*> components = FormComponents(form);
    // Each pass runs over the whole list for one class, so all labels are appended before any
    // button, whatever their places on the form.
    auto pass = [&](auto wanted, auto&& add) {
        for (QObject* c : components) {
            const TextClass cls = ClassifyComponent(c);
            if (wanted(cls)) add(c, cls, c->objectName());
        }
    };
    auto is = [](TextClass k) { return [k](TextClass cls) { return cls == k; }; };
    auto caption = [&](QObject* c, TextClass cls, const QString& n) {
        addText(section, n + QLatin1String(".Caption"), access.Caption(c, cls));
    };
    auto hint = [&](QObject* c, TextClass cls, const QString& n) {
        addText(section, n + QLatin1String(".Hint"), access.Hint(c, cls));
    };
    // Keys take the form "Combo1.Item[0]" or "Grid1.Title[2]"; a blank item is skipped but keeps
    // its index number.
    auto items = [&](QObject* c, TextClass cls, const QString& n, const char* prefix) {
        const int count = access.ItemCount(c, cls);
        for (int i = 0; i < count; ++i)
            addText(section, n + u'.' + QLatin1String(prefix) + QString::number(i) + u']',
                    access.ItemText(c, cls, i));
    };
    pass(is(TextClass::Label), caption);
    pass(is(TextClass::Button), [&](QObject* c, TextClass cls, const QString& n) {
        caption(c, cls, n);
        hint(c, cls, n);
    });
    pass(is(TextClass::GroupBox), caption);
    pass(is(TextClass::MenuItem), caption);
    pass(is(TextClass::TabSheet), caption);
    // Check boxes append their hint before their caption, the reverse of buttons.
    pass(is(TextClass::CheckBox), [&](QObject* c, TextClass cls, const QString& n) {
        hint(c, cls, n);
        caption(c, cls, n);
    });
    auto combo = [&](QObject* c, TextClass cls, const QString& n) {
        hint(c, cls, n);
        items(c, cls, n, "Item[");
    };
    pass(is(TextClass::ComboBox), combo);
    pass(is(TextClass::ElComboBox), combo);
    pass(is(TextClass::StrHolder),
         [&](QObject* c, TextClass cls, const QString& n) { items(c, cls, n, "Strings["); });
    pass(is(TextClass::Grid),
         [&](QObject* c, TextClass cls, const QString& n) { items(c, cls, n, "Title["); });
}
