#pragma once
// The bridge's message boxes. They never block: the bridge usually runs hidden with
// nobody to close a box, and a box that held the timer would keep it from ending
// after its client left. A box asked for off the main thread opens on the main
// thread. The text also goes to the standard error output, where a box of a
// hidden background program may otherwise go unseen.
#include <QMessageBox>
#include <QString>

class BridgeBox {
public:
    static void Show(const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);
    // An error that reached the program's default handler.
    static void ShowError(const QString& text) { Show(text, QMessageBox::Critical); }
};
