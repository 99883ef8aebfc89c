/*
 * Resolves a report picture name to a local file and keeps one decoded image, keyed by the
 * upper-cased name. Load clears the held picture before trying a new file, so a failed load leaves
 * HasPicture false.
 */
#include "acquisition/reports/PictureCache.h"

#include "common/Helpers.h"
#include "platform/FileLookup.h"

#include <QFileInfo>
#include <QImageReader>

QString TPictureCache::LocalPath(const QString& File) {
    QString path = File;
    path.replace(u'\\', u'/');
    // An empty name, or one that exists as spelled, comes back unchanged; a leading "/" searches
    // from the root, otherwise relative.
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    if (path.startsWith(u'/')) return FindPathNoCase(QStringLiteral("/"), path.mid(1));
    return FindPathNoCase(QString(), path);
}

void TPictureCache::Load(const QString& File) {
    const QString key = UpperGerman(File);
    // A failed load leaves FPictureFile empty, so the same name is tried again next time.
    if (key == FPictureFile) return;
    FPictureFile.clear();
    FImage = QImage();
    const QString path = LocalPath(File);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return;
    FImage = std::move(image);
    FPictureFile = key;
}
