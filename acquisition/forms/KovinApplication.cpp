#include "acquisition/forms/KovinApplication.h"

#include "acquisition/forms/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/dbf/DbfTable.h"

#include <exception>
#include <stdexcept>

TKovinApplication::TKovinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKovinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedError();
        return false;
    }
}

void ShowEscapedError() {
    try {
        throw;
    } catch (const DbfError& e) {
        ShowError(e.Message);
    } catch (const IniFileError& e) {
        ShowError(e.Message);
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unbekannter Fehler"));
    }
}
