#pragma once
// Time stamps of the bridge's log lines: 03.11.2016_14:05:09:07 (day, month, year,
// hour, minute, second, millisecond; every number at least two digits).
#include <QDateTime>
#include <QString>

QString FormatLogTime(const QDateTime& t);
