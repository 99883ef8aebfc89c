#pragma once
// A number edit that keeps the exact value it was given: 0,4 stays 0,4 and 19,55
// stays 19,55 (no decimals of a spin box round it). Shown with a decimal comma; typed
// text is read with a comma or a point; an empty field is 0.
#include <QLineEdit>

class TScaleEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TScaleEdit(QWidget* parent = nullptr);
    double Value() const { return FValue; }
    void SetValue(double Value);

private:
    void textTyped(const QString& text);
    double FValue = 0;
};
