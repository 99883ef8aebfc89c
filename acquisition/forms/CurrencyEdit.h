#pragma once
// A number edit: holds its value exactly as given (a stored 19,55 stays 19,55, however
// the display rounds it), shows it in a display format while it does not have the
// focus and with every digit while it is being edited; reads a decimal comma or point.
#include <QLineEdit>
#include <QString>

class TCurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double Value);
    // Decimals and the text after the number ("0.0 Vol %": 1 and " Vol %").
    void SetDisplayFormat(int Decimals, const QString& Suffix);

    // The value as the user edits it: every digit, a decimal comma.
    static QString EditText(double Value);
    // A number with "," or "." as its decimal separator, blanks around it allowed;
    // false for anything else.
    static bool ParseNumber(const QString& Text, double& Value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void userEdited(const QString& Text);

    double FValue = 0;
    int FDecimals = 1;
    QString FSuffix;
    bool FEditing = false;
};
