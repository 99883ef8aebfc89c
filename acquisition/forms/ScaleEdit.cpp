#include "acquisition/forms/ScaleEdit.h"

#include "common/Helpers.h"

#include <QLocale>

TScaleEdit::TScaleEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
    connect(this, &QLineEdit::textEdited, this, &TScaleEdit::textTyped);
    // Shown as the value reads once the user leaves the field ("" becomes 0).
    connect(this, &QLineEdit::editingFinished, this, [this] { SetValue(FValue); });
}

void TScaleEdit::SetValue(double Value) {
    FValue = Value;
    // The shortest text that reads back as the same double, independent of any locale.
    QString text = QString::number(Value, 'g', QLocale::FloatingPointShortest);
    if (text.contains(u'e')) text = QString::number(Value, 'f', 6);
    text.replace(u'.', DecimalChar);
    if (text != this->text()) setText(text);
}

void TScaleEdit::textTyped(const QString& text) {
    FValue = StrToFloatLoose(text);
}
