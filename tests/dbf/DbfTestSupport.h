#pragma once
// Helpers of the table engine tests: fixtures copied into a temporary folder, and a
// small table of three fields.
#include "platform/dbf/DbfTable.h"

#include "tests/support/TestUtil.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace dbftest {

inline QString FixturePath(const QString& name) {
    return QStringLiteral(KOVIN_TEST_DATA_DIR "/dbf/") + name;
}

// Tests never open the fixtures themselves, so a faulty write cannot spoil them.
inline QString CopyFixture(const QTemporaryDir& dir, const QString& name) {
    const QString target = dir.filePath(name);
    QFile::remove(target);
    QFile::copy(FixturePath(name), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

inline QList<TDbfFieldDef> SmallFields() {
    return {{QStringLiteral("NUMMER"), 'N', 6, 0},
            {QStringLiteral("TEXT"), 'C', 10, 0},
            {QStringLiteral("WERT"), 'N', 8, 2}};
}

inline void AppendRow(TDbfTable& t, int nummer, const QString& text = QString(), double wert = 0) {
    t.Append();
    t.FieldByName(QStringLiteral("NUMMER")).SetAsInteger(nummer);
    if (!text.isEmpty()) t.FieldByName(QStringLiteral("TEXT")).SetAsString(text);
    t.FieldByName(QStringLiteral("WERT")).SetAsFloat(wert);
    t.Post();
}

// The NUMMER values of a whole pass, in visiting order.
inline QList<int> Numbers(TDbfTable& t) {
    QList<int> out;
    for (t.First(); !t.Eof(); t.Next())
        out.append(t.FieldByName(QStringLiteral("NUMMER")).AsInteger());
    return out;
}

} // namespace dbftest
