/*
 * Reports a message on standard error and in a box that deletes itself when closed. Because it
 * uses show() and not exec(), it returns at once. A call from another thread reposts itself to the
 * main thread.
 */
#include "bridge/BridgeBox.h"

#include <cstdio>
#include <QApplication>
#include <QThread>

void BridgeBox::Show(const QString& text, QMessageBox::Icon icon) {
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(
            qApp, [text, icon] { Show(text, icon); }, Qt::QueuedConnection);
        return;
    }
    std::fprintf(stderr, "Pontoon: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    auto* box = new QMessageBox(icon, QStringLiteral("Pontoon"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}
