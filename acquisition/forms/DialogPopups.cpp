#include "acquisition/forms/DialogPopups.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The window a popup belongs to: its parent's window, or for a completion list
// (which has no parent) the window of the field it completes.
QWidget* ownerOf(QWidget* popup) {
    if (QWidget* p = popup->parentWidget()) return p->window();
    if (!qobject_cast<QAbstractItemView*>(popup)) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == popup) continue;
        for (QCompleter* c : top->findChildren<QCompleter*>())
            if (c->popup() == popup && c->widget()) return c->widget()->window();
    }
    return nullptr;
}

void closePopupsOf(QWidget* window) {
    for (QCompleter* c : window->findChildren<QCompleter*>())
        if (c->popup() && c->popup()->isVisible()) c->popup()->hide();
    for (QWidget* popup = QApplication::activePopupWidget(); popup;
         popup = QApplication::activePopupWidget()) {
        if (ownerOf(popup) != window) break;
        popup->hide();
    }
}

class TDialogPopupGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide && event->type() != QEvent::Show) return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (w->windowType() == Qt::Popup) {
            // Opened for a window that is no longer shown (a completion that arrived after
            // the dialog closed): closed again before it can take a click.
            if (event->type() == QEvent::Show) {
                QWidget* owner = ownerOf(w);
                if (owner && !owner->isVisible())
                    QTimer::singleShot(0, w, [p = QPointer<QWidget>(w)] {
                        if (p && p->isVisible()) {
                            QWidget* o = ownerOf(p);
                            if (o && !o->isVisible()) p->hide();
                        }
                    });
            }
            return false;
        }
        if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(w)) closePopupsOf(w);
        return false;
    }
};

} // namespace

void InstallDialogPopupGuard() {
    static TDialogPopupGuard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new TDialogPopupGuard(qApp);
    qApp->installEventFilter(guard);
}
