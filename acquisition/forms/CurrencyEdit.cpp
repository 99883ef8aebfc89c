/*
 * Keeps the number in FValue apart from the text shown. The text is rebuilt from the value
 * whenever the value, the format or the focus changes, and only the user's typing is parsed back
 * into the value. With the focus the text is EditText's full-precision form; without it, FDecimals
 * decimals and the suffix.
 */
#include "acquisition/forms/CurrencyEdit.h"

#include "common/Helpers.h"

#include <QFocusEvent>
#include <QLocale>

#include <cmath>

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &TCurrencyEdit::userEdited);
    connect(this, &QLineEdit::returnPressed, this, &TCurrencyEdit::showValue);
    showValue();
}

void TCurrencyEdit::SetValue(double Value) {
    FValue = Value;
    showValue();
}

void TCurrencyEdit::SetDisplayFormat(int Decimals, const QString& Suffix) {
    FDecimals = Decimals;
    FSuffix = Suffix;
    showValue();
}

QString TCurrencyEdit::EditText(double Value) {
    QString s = QString::number(Value, 'g', 15);
    s.replace(u'.', DecimalChar);
    return s;
}

bool TCurrencyEdit::ParseNumber(const QString& Text, double& Value) {
    QString s = Text.trimmed();
    s.replace(u',', u'.');
    // Exponents are refused, so "1e3" is not read as 1000.
    if (s.isEmpty() || s.contains(u'e', Qt::CaseInsensitive)) return false;
    bool ok = false;
    // After the comma swap "19,55" reads as 19.55 in the C locale, while "1.234,5" becomes
    // "1.234.5" and fails.
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v)) return false;
    Value = v;
    return true;
}

void TCurrencyEdit::userEdited(const QString& Text) {
    // Only what the user typed changes the value; showing it changes nothing.
    QString s = Text.trimmed();
    const QString suffix = FSuffix.trimmed();
    if (!suffix.isEmpty() && s.endsWith(suffix)) s.chop(suffix.size());
    double v;
    // Text that does not parse, such as a lone "-" typed so far, leaves the last value in place.
    if (ParseNumber(s, v)) FValue = v;
}

void TCurrencyEdit::showValue() {
    setText(FEditing ? EditText(FValue) : FloatToStrDec(0, FDecimals, FValue) + FSuffix);
}

void TCurrencyEdit::focusInEvent(QFocusEvent* event) {
    FEditing = true;
    showValue();
    QLineEdit::focusInEvent(event);
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* event) {
    FEditing = false;
    showValue();
    QLineEdit::focusOutEvent(event);
}
