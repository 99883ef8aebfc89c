#pragma once
// The table window recording every second into a fresh copy of the template, for the
// tests that follow a measurement from the link into the table.
#include "acquisition/forms/TableWindow.h"
#include "platform/dbf/DbfTable.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

namespace recording {

// Starts recording at 1 s into `table` and waits for `records`; null when that failed.
inline TFormdaten* Start(const QString& table, int records) {
    if (!QFile::copy(KOVIN_BIN_DIR "/file.new", table)) {
        ADD_FAILURE() << "no template";
        return nullptr;
    }
    auto* window = new TFormdaten(nullptr);
    TableWindow = window;
    window->show();
    window->OpenTable(table);
    window->EditIntervall->setCurrentIndex(0); // "1 s"
    window->BtStartClick();
    if (!window->FRecording ||
        !testutil::WaitFor([window, records] { return window->Table->RecordCount() >= records; }, 15000)) {
        ADD_FAILURE() << "not recording";
        return nullptr;
    }
    return window;
}

inline void Stop(TFormdaten* window) {
    window->BtStartClick();
    window->close();
    testutil::Spin(50);
    TableWindow = nullptr;
}

// The record holds a measured O2.
inline bool HoldsO2(TDbfTable& t) {
    return !t.FieldByName("O2").IsNull() && t.FieldByName("O2").AsFloat() > 0;
}

// The first record was measured, and no record after `atLoss` was.
inline void ExpectNothingAfter(const QString& table, int atLoss) {
    TDbfTable t;
    t.Open(table, true);
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        ++n;
        if (n == 1) {
            EXPECT_TRUE(HoldsO2(t)) << "record 1";
        }
        if (n > atLoss) {
            EXPECT_FALSE(HoldsO2(t)) << "record " << n << " after the loss at record " << atLoss;
        }
    }
    EXPECT_GE(n, atLoss + 3);
}

} // namespace recording
