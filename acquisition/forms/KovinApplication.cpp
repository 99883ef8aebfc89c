#include "acquisition/forms/KovinApplication.h"

#include "acquisition/forms/DialogPopups.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/IconResources.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TKovinApplication::TKovinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(ResourceIcon(QStringLiteral("kovin.svg")));
    InstallDialogPopupGuard();
}

namespace {
QTranslator* installed = nullptr;
} // namespace

bool InstallQtTranslations() {
    if (installed) return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

void RemoveQtTranslations() {
    if (!installed) return;
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
}

bool TKovinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCaughtError();
        return false;
    }
}
