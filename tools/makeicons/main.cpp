// Draws an SVG picture at the given square sizes into files NAME-SIZE.argb32 holding the
// bare pixels (QImage::Format_ARGB32_Premultiplied, rows top to bottom), so that the
// program shows them without the SVG renderer and without any image reader.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kovin_makeicons PICTURE.svg FOLDER SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: not a picture\n", qPrintable(args[1]));
        return 1;
    }
    if (!QDir().mkpath(args[2])) return 1;
    const QString name = QFileInfo(args[1]).completeBaseName();
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        if (size <= 0) return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString path = QDir(args[2]).filePath(QStringLiteral("%1-%2.argb32").arg(name).arg(size));
        QFile file(path);
        const auto bytes = reinterpret_cast<const char*>(image.constBits());
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes, image.sizeInBytes()) != image.sizeInBytes()) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
