/*
 * Creates the pieces of the white tool bars: plain panels and flat icon buttons, each a child of
 * parent and carrying name as its Qt object name.
 */
#include "acquisition/forms/ToolBarParts.h"

#include <QFrame>
#include <QIcon>
#include <QPalette>
#include <QToolButton>

QFrame* WhitePanel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::white);
    f->setPalette(pal);
    // Without auto-fill, the white Window colour set above would not be painted.
    f->setAutoFillBackground(true);
    return f;
}

QToolButton* ImageButton(QWidget* parent, const char* name, const QIcon& icon, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(30, 30);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    return b;
}
