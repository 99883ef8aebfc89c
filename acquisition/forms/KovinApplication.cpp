#include "acquisition/forms/KovinApplication.h"

#include "acquisition/forms/DialogPopups.h"
#include "acquisition/forms/Dialogs.h"
#include "acquisition/forms/IconResources.h"

#include <QIconEngine>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTranslator>

#include <optional>

namespace {

// A standard icon of the style, asked for when it is first drawn.
class DeferredStandardIcon final : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap pixmap) : Style(style), Pixmap(pixmap) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(Style, Pixmap); }

private:
    const QIcon& icon() {
        if (!Loaded) Loaded = Style ? Style->standardIcon(Pixmap) : QIcon();
        return *Loaded;
    }

    QPointer<QStyle> Style;
    QStyle::StandardPixmap Pixmap;
    std::optional<QIcon> Loaded;
};

// The application's style, with one change: the menu bar's extension arrow, shown only
// when the menu does not fit, is read when it is first drawn. Reading it at the menu
// bar's creation loads every image format plugin before the main window is up.
class KovinStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (pixmap == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new DeferredStandardIcon(baseStyle(), pixmap));
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }
};

} // namespace

TKovinApplication::TKovinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The style the user chose (-style, QT_STYLE_OVERRIDE) or the platform's.
    setStyle(new KovinStyle(style()->name()));
    setWindowIcon(ProgramIcon());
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
