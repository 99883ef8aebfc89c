/*
 * Resolves paths without regard to case. FindFileNoCase tries the exact name first, then the first
 * folder entry that matches ignoring case. FindPathNoCase applies this one component at a time,
 * and each result becomes the next folder.
 */
#include "platform/FileLookup.h"

#include <QDir>
#include <QFileInfo>

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (QFileInfo::exists(exact)) return exact;
    // An empty folder scans the current directory, while the returned path stays relative.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + e;
    return exact;
}

QString FindPathNoCase(const QString& folder, const QString& relativePath) {
    QString base = folder;
    const QStringList parts = relativePath.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // A component that is not found keeps its exact spelling, and the components after it are
        // then looked up in a folder that may not exist.
        base = FindFileNoCase(base, parts[i]);
        if (i + 1 < parts.size()) base += u'/';
    }
    return base;
}
