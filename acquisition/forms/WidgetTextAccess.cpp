/*
 * Implements text access by testing the object's type with qobject_cast in a fixed order, where
 * the first match decides. The Form class always means the window title of any widget. Tab sheets
 * are reached through their tab widget. Item texts cover combo box entries, TStrHolder strings and
 * the horizontal header of a table view's model.
 */
#include "acquisition/forms/WidgetTextAccess.h"

#include "platform/StrHolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTabWidget>

namespace {

// A tab page's parent is the tab widget's internal stack, whose parent is the QTabWidget itself; a
// widget placed anywhere else yields null, so its tab text is neither read nor set.
QTabWidget* tabsOf(QWidget* page) {
    QWidget* stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

} // namespace

QString TWidgetTextAccess::Caption(QObject* o, TextClass cls) {
    if (cls == TextClass::Form) {
        auto* w = qobject_cast<QWidget*>(o);
        return w ? w->windowTitle() : QString();
    }
    // The order matters for a widget of two kinds: a group box that is also a tab page gives its
    // group title, never its tab text.
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (cls == TextClass::TabSheet) {
        auto* page = qobject_cast<QWidget*>(o);
        if (QTabWidget* tabs = tabsOf(page)) return tabs->tabText(tabs->indexOf(page));
    }
    return {};
}

void TWidgetTextAccess::SetCaption(QObject* o, TextClass cls, const QString& text) {
    if (cls == TextClass::Form) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setWindowTitle(text);
        return;
    }
    if (auto* a = qobject_cast<QAction*>(o)) return a->setText(text);
    if (auto* m = qobject_cast<QMenu*>(o)) return m->setTitle(text);
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->setText(text);
    if (auto* l = qobject_cast<QLabel*>(o)) return l->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->setTitle(text);
    if (cls == TextClass::TabSheet) {
        auto* page = qobject_cast<QWidget*>(o);
        if (QTabWidget* tabs = tabsOf(page)) tabs->setTabText(tabs->indexOf(page), text);
    }
}

QString TWidgetTextAccess::Hint(QObject* o, TextClass) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->statusTip();
    // A menu's hint is the status tip of the action that shows it in its parent menu or bar; the
    // text class plays no part in hints.
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction()->statusTip();
    if (auto* w = qobject_cast<QWidget*>(o)) return w->toolTip();
    return {};
}

void TWidgetTextAccess::SetHint(QObject* o, TextClass, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->setStatusTip(text);
    if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction()->setStatusTip(text);
    if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(text);
}

int TWidgetTextAccess::ItemCount(QObject* o, TextClass) {
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->count();
    if (auto* h = qobject_cast<TStrHolder*>(o)) return int(h->Strings.size());
    // A table view's items are its model's columns; without a model it has none.
    if (auto* t = qobject_cast<QTableView*>(o)) return t->model() ? t->model()->columnCount() : 0;
    return 0;
}

QString TWidgetTextAccess::ItemText(QObject* o, TextClass, int i) {
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->itemText(i);
    // QList::value gives an empty string for an index out of range instead of failing.
    if (auto* h = qobject_cast<TStrHolder*>(o)) return h->Strings.value(i);
    if (auto* t = qobject_cast<QTableView*>(o))
        return t->model() ? t->model()->headerData(i, Qt::Horizontal).toString() : QString();
    return {};
}

void TWidgetTextAccess::SetItemText(QObject* o, TextClass, int i, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        // The item keeps its attached data and, when it is the chosen one, stays chosen.
        c->setItemText(i, text);
    } else if (auto* h = qobject_cast<TStrHolder*>(o)) {
        // An index outside the list is ignored; nothing is appended.
        if (i >= 0 && i < h->Strings.size()) h->Strings[i] = text;
    } else if (auto* t = qobject_cast<QTableView*>(o)) {
        if (t->model()) t->model()->setHeaderData(i, Qt::Horizontal, text);
    }
}
