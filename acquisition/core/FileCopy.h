#pragma once
// Copies a file with its modification and access times; 0 done, 1 source not
// readable, 2 target not writable, 3 read or write error (the partial target is
// removed), 4 source and target are one file.
#include <QString>

int CopyFileKeepDate(const QString& Source, const QString& Target);
