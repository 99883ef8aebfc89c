#pragma once
// Applying a form's language section to its components and collecting their texts
// into it. The walk and the class rules need QtCore only; reading and writing a
// component's texts is left to a TTextAccess that knows the widgets.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The component classes that language files know. A Qt class alone does not always
// tell (a panel drawn by a QLabel, the ElPack kinds): such objects carry the dynamic
// property "vclClass" with the class name, which then decides.
enum class TextClass {
    None,
    Form,
    Button, // every button pack, tool buttons and speed bar items included
    CheckBox,
    Label,
    GroupBox,
    MenuItem, // an action, or a menu as the item that opens it
    TabSheet,
    ComboBox,
    ElComboBox,
    StrHolder,
    Grid
};

TextClass ClassifyComponent(const QObject* object);

// Reads and sets the texts of one component of a given class.
class TTextAccess {
public:
    virtual ~TTextAccess() = default;
    virtual QString Caption(QObject* object, TextClass cls) = 0;
    virtual void SetCaption(QObject* object, TextClass cls, const QString& text) = 0;
    virtual QString Hint(QObject* object, TextClass cls) = 0;
    virtual void SetHint(QObject* object, TextClass cls, const QString& text) = 0;
    // Combo box items, grid column titles, string holder lines.
    virtual int ItemCount(QObject* object, TextClass cls) = 0;
    virtual QString ItemText(QObject* object, TextClass cls, int index) = 0;
    virtual void SetItemText(QObject* object, TextClass cls, int index, const QString& text) = 0;
};

// The form's named components in creation order, without those of other forms that
// live inside it (the children of the main window's work area).
QList<QObject*> FormComponents(QObject* form);
// Without regard to ASCII letter case; the first match counts.
QObject* FindFormComponent(QObject* form, const QString& name);

// One entry line on the form. An index outside a list changes nothing.
void ApplyTextLine(QObject* form, const QString& line, TTextAccess& access);
void ApplyTextLines(QObject* form, const QStringList& lines, TTextAccess& access);

// Appends to the section every translatable text of the form it lacks (blank texts
// are left out; a key counts as present only with the same letter case).
void CollectFormTexts(QObject* form, QStringList& section, TTextAccess& access);
