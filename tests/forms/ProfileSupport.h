#pragma once
// The profile windows' tests share a program folder with the profile table of the
// independent fixture (tests/data/profiles), and read that table back raw.
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormGlobal.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

namespace profiletest {

struct ProgramFolder : ::testing::Test {
    QTemporaryDir prog;
    QString tablePath;
    std::unique_ptr<TFormGlobal> global;

    // The table is shipped in another spelling than the program asks for.
    void SetUp() override {
        InitProgramPaths(prog.filePath("kovin"));
        ResetSettingsToInitial();
        tablePath = prog.filePath("profile.adt");
        ASSERT_TRUE(QFile::copy(KOVIN_TEST_DATA_DIR "/profiles/profiles.adt", tablePath));
        QFile::setPermissions(tablePath, QFile::ReadOwner | QFile::WriteOwner);
        global = std::make_unique<TFormGlobal>();
        FormGlobal = global.get();
    }
    ~ProgramFolder() override { FormGlobal = nullptr; }
    QByteArray bytes() const { return testutil::ReadAll(tablePath); }
};

// The records of a DBF file as stored (deletion flag first), read without the engine.
inline QList<QByteArray> RawRecords(const QByteArray& file) {
    const int headerLength = quint8(file[8]) | quint8(file[9]) << 8;
    const int recordLength = quint8(file[10]) | quint8(file[11]) << 8;
    QList<QByteArray> records;
    for (qsizetype at = headerLength; at + recordLength <= file.size(); at += recordLength)
        records << file.mid(at, recordLength);
    return records;
}

inline QByteArray RawProfile(const QByteArray& record) {
    return record.mid(1, 30).trimmed();
}

} // namespace profiletest
