/*
 * Puts off setting a widget's own font until its first Show event, through a one-shot child filter
 * object that removes itself; a widget already visible gets the font at once.
 */
#include "acquisition/forms/ShownFont.h"

#include <QEvent>
#include <QFont>
#include <QWidget>

namespace {

// A nameless child of the widget: the language files list named objects only.
class FontOnShow final : public QObject {
public:
    FontOnShow(QWidget* widget, const QFont& font) : QObject(widget), FFont(font) {
        widget->installEventFilter(this);
    }

    // On the first Show the filter detaches, sets the font and deletes itself later; the event
    // itself always passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            static_cast<QWidget*>(watched)->setFont(FFont);
            deleteLater();
        }
        return false;
    }

private:
    QFont FFont;
};

} // namespace

void SetFontWhenShown(QWidget* widget, const QFont& font) {
    if (widget->isVisible())
        widget->setFont(font);
    else
        new FontOnShow(widget, font);
}
