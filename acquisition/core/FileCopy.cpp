/*
 * Copies Source to Target in chunks, forces the data to disk, and only then stamps the target with
 * the source's modification and access times, read before the copy began. Any failure after the
 * target has opened gives 3 and deletes the target.
 */
#include "acquisition/core/FileCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <unistd.h>

int CopyFileKeepDate(const QString& Source, const QString& Target) {
    // Plain string comparison, so two different spellings of the same path are not caught here.
    if (Source == Target) return 4;
    QFile src(Source);
    if (!src.open(QIODevice::ReadOnly)) return 1;
    const QFileInfo info(Source);
    const QDateTime modified = info.lastModified();
    const QDateTime accessed = info.lastRead();
    QFile dst(Target);
    if (!dst.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 2;
    std::unique_ptr<char[]> buffer(new char[65521]);
    int result = 0;
    for (;;) {
        const qint64 n = src.read(buffer.get(), 65520);
        if (n < 0) {
            result = 3; // a read error leaves the copy incomplete
            break;
        }
        if (n == 0) break;
        const qint64 w = dst.write(buffer.get(), n);
        if (w != n) {
            result = 3;
            break;
        }
    }
    if (result == 0 && !dst.flush()) result = 3;
    // Runs after flush, so the bytes are on the disk before the times are set and 0 is returned.
    if (result == 0 && ::fsync(dst.handle()) != 0) result = 3;
    if (result == 0) {
        dst.setFileTime(modified, QFileDevice::FileModificationTime);
        dst.setFileTime(accessed, QFileDevice::FileAccessTime);
    }
    dst.close();
    if (result == 0 && dst.error() != QFileDevice::NoError) result = 3;
    src.close();
    // No half-written table may be mistaken for a copy of the template.
    if (result == 3 && QFileInfo(Target).isFile()) QFile::remove(Target);
    return result;
}
