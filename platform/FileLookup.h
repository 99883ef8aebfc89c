#pragma once
#include <QString>

// Path of `name` inside `folder` (which ends with "/"). Program files are spelled in
// different cases at different sites: when the exact name is missing, an entry that
// differs only in case is taken; with none, the exact spelling is returned.
QString FindFileNoCase(const QString& folder, const QString& name);

// The same for a relative path such as "Hilfe/kovin.pdf", one component at a time.
QString FindPathNoCase(const QString& folder, const QString& relativePath);
