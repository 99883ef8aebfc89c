#include "acquisition/forms/MdiChild.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

TMdiChild::TMdiChild(QWidget* form, std::function<void()> activated)
    : QObject(form), FForm(form), FActivated(std::move(activated)) {
    form->installEventFilter(this);
    hook();
}

QWidget* TMdiChild::Frame() const {
    return FSub ? static_cast<QWidget*>(FSub) : FForm;
}

bool TMdiChild::IsActive() const {
    return FSub && FSub->mdiArea() && FSub->mdiArea()->activeSubWindow() == FSub;
}

void TMdiChild::MaximizeSoon() const {
    if (!FSub) return;
    QTimer::singleShot(0, FSub, [sub = FSub] {
        // Only while it is still the current child. Another one activated meanwhile (a
        // chart opened from this window's button) is the one to maximise: maximising this
        // one now would take the maximised state back from it, and each activation
        // would hand it back and forth.
        const QMdiArea* area = sub->mdiArea();
        if (area && area->currentSubWindow() != sub) return;
        if (!sub->isMaximized()) sub->showMaximized();
    });
}

bool TMdiChild::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FForm && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) hook();
    return QObject::eventFilter(watched, event);
}

void TMdiChild::hook() {
    auto* sub = qobject_cast<QMdiSubWindow*>(FForm->parentWidget());
    if (sub == FSub) return;
    if (FSub) disconnect(FSub, nullptr, this, nullptr);
    FSub = sub;
    if (!sub) return;
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                if (!(before & Qt::WindowActive) && (now & Qt::WindowActive) && FActivated) FActivated();
            });
}
