// Pontoon: the Bluetooth LE bridge that KOVIN starts; it serves the analyser's MLDP
// link to KOVIN over a local TCP port and ends itself once its client has left.
#include "bridge/BridgeGlobals.h"
#include "bridge/TFormbtle.h"
#include "bridge/TFormMain.h"
#include "platform/ProductNames.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pontoon"));
    // A box closed while the window is hidden must not end the program; it ends itself.
    QApplication::setQuitOnLastWindowClosed(false);
    SetProductNames({QStringLiteral("HVL"), QString()});
    FormMain = new TFormMain;
    FormBTLE = new TFormbtle;
    if (FormMain->ShowAtStart()) FormMain->show();
    const int rc = QApplication::exec();
    delete FormBTLE;
    delete FormMain;
    ResetBridgeGlobals();
    return rc;
}
