#include "acquisition/forms/IconResources.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <optional>

// The resources live in a static library: nothing references their initialiser, so
// the linker would drop it unless it is called.
static void initIconResources() {
    Q_INIT_RESOURCE(kovin_icons);
}

QString IconResourcePath(const QString& fileName) {
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/") + fileName;
}

namespace {

class DeferredIconEngine final : public QIconEngine {
public:
    DeferredIconEngine(std::function<QIcon()> load, std::function<bool()> nullUnloaded)
        : Load(std::move(load)), NullUnloaded(std::move(nullUnloaded)) {}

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
        // `size` is in device pixels already.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asked by buttons as they lay out.
    bool isNull() override { return Loaded || !NullUnloaded ? icon().isNull() : NullUnloaded(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(Load, NullUnloaded); }

private:
    const QIcon& icon() {
        if (!Loaded) Loaded = Load ? Load() : QIcon();
        return *Loaded;
    }

    std::function<QIcon()> Load;
    std::function<bool()> NullUnloaded;
    std::optional<QIcon> Loaded;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> load, std::function<bool()> nullUnloaded) {
    return QIcon(new DeferredIconEngine(std::move(load), std::move(nullUnloaded)));
}

QIcon ResourceIcon(const QString& fileName) {
    // The forms made at start hold many pictures that nobody sees before the main window
    // is on the screen; the file's presence says whether one is null.
    const QString path = IconResourcePath(fileName);
    return DeferredIcon([path] { return QIcon(path); }, [path] { return !QFile::exists(path); });
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64, 128}) {
        const QResource pixels(QStringLiteral(":/icons/window/kovin-%1.argb32").arg(size));
        const QByteArray bytes = pixels.uncompressedData();
        if (bytes.size() != qsizetype(size) * size * 4) continue;
        // A copy: a pixmap may keep the image's buffer, and `bytes` goes at the end of the loop.
        const QImage image = QImage(reinterpret_cast<const uchar*>(bytes.constData()), size, size,
                                    QImage::Format_ARGB32_Premultiplied)
                                 .copy();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon.isNull() ? ResourceIcon(QStringLiteral("kovin.svg")) : icon;
}
