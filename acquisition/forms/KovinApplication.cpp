#include "acquisition/forms/KovinApplication.h"

#include "acquisition/forms/DialogPopups.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/IconResources.h"
#include "acquisition/forms/ReturnKey.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QTranslator>

namespace {

// The application's style, with one change: the menu bar's extension arrow, shown only
// when the menu does not fit, is read when it is first drawn. Reading it at the menu
// bar's creation loads every image format plugin before the main window is up.
class KovinStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (pixmap == SP_ToolBarHorizontalExtensionButton && !option)
            return DeferredIcon([base = QPointer<QStyle>(baseStyle()), pixmap] {
                return base ? base->standardIcon(pixmap) : QIcon();
            });
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }
};

} // namespace

TKovinApplication::TKovinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The style the user chose (-style, QT_STYLE_OVERRIDE) or the platform's.
    setStyle(new KovinStyle(style()->name()));
    setWindowIcon(ProgramIcon());
    InstallDialogPopupGuard();
    InstallReturnKeyRule();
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
