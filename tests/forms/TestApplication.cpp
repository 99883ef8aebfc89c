// The window tests run inside the program's own application object, with its handler
// for errors that escape an event handler.
#include "acquisition/forms/KovinApplication.h"

QApplication* CreateTestApplication(int& argc, char** argv) {
    return new TKovinApplication(argc, argv);
}
