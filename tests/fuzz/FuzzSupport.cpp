#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>

namespace fuzz {

void StartApplication(bool widgets) {
    // Never destroyed: it lives until the process ends, after the fuzzer's own exit
    // handlers, which must not find it half torn down.
    static QCoreApplication* app = nullptr;
    if (app) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (widgets)
        app = new QApplication(argc, argv);
    else
        app = new QCoreApplication(argc, argv);
}

} // namespace fuzz
