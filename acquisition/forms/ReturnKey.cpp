#include "acquisition/forms/ReturnKey.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool isReturn(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class TReturnKeyRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            // Every button is polished before its window first shows. None stays
            // auto-default: from another control only a button set as the default is pressed.
            if (auto* b = qobject_cast<QPushButton*>(watched)) b->setAutoDefault(false);
            return false;
        case QEvent::KeyPress: {
            auto* b = qobject_cast<QPushButton*>(watched);
            if (!b || !b->hasFocus() || !isReturn(static_cast<QKeyEvent*>(event))) return false;
            b->click();
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

void InstallReturnKeyRule() {
    static TReturnKeyRule* rule = nullptr;
    if (rule || !qApp) return;
    rule = new TReturnKeyRule(qApp);
    qApp->installEventFilter(rule);
}
