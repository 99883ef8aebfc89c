#pragma once
// Reads and sets the translatable texts of the program's widgets: captions are window
// titles, button, label and action texts, group box and menu titles or tab texts; a
// hint is the tool tip, or the status tip of a menu item (where the main window shows
// it).
#include "acquisition/core/FormTexts.h"

class TWidgetTextAccess : public TTextAccess {
public:
    QString Caption(QObject* object, TextClass cls) override;
    void SetCaption(QObject* object, TextClass cls, const QString& text) override;
    QString Hint(QObject* object, TextClass cls) override;
    void SetHint(QObject* object, TextClass cls, const QString& text) override;
    int ItemCount(QObject* object, TextClass cls) override;
    QString ItemText(QObject* object, TextClass cls, int index) override;
    void SetItemText(QObject* object, TextClass cls, int index, const QString& text) override;
};
