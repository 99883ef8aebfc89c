/*
 * Joins the date and time fields into one stamp, each padded with zeros to at least two digits and
 * never cut.
 */
#include "common/LogTime.h"

namespace {
QString two(int v) {
    return QString::number(v).rightJustified(2, u'0');
}
} // namespace

QString FormatLogTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime c = t.time();
    return two(d.day()) + u'.' + two(d.month()) + u'.' + two(d.year()) + u'_' + two(c.hour()) + u':' +
           two(c.minute()) + u':' + two(c.second()) + u':' + two(c.msec());
}
