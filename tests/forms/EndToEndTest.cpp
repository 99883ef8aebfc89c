// The road of a measurement in real time: the analyser simulator on a pseudo
// terminal, the input window reading it, the table window recording it.
#include "acquisition/core/Settings.h"
#include "acquisition/forms/FormEingang.h"
#include "acquisition/forms/TableWindow.h"
#include "acquisition/link/Serial.h"
#include "platform/dbf/DbfTable.h"

#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(EndToEnd, SimulatedAnalyserIsRecordedIntoTheTable) {
    QTemporaryDir prog;
    testutil::PtyPair pty;
    ASSERT_TRUE(pty.Start());
    qputenv("KOVIN_COMPORT_TABLE", pty.WriteTable(5).toLocal8Bit());
    InitProgramPaths(prog.filePath("kovin"));
    ResetSettingsToInitial();
    testutil::WriteAll(prog.filePath("Kovin.ini"), "[Eingang]\r\nComport=5\r\nGeraet=8\r\n");
    const QString table = prog.filePath("messung.dbf");
    ASSERT_TRUE(QFile::copy(KOVIN_BIN_DIR "/file.new", table));

    QProcess sim;
    sim.start(KOVIN_BIN_DIR "/analyser-sim",
              {"--device", pty.Far(), "--type", "8", "--interval", "250", "--seed", "7"});
    ASSERT_TRUE(sim.waitForStarted());

    {
        testutil::ClickInNextModal("OK"); // a port that does not open fails the test, not hangs it
        TFormEingang input;
        ASSERT_TRUE(input.Serial->Active);
        ASSERT_TRUE(testutil::WaitFor([] { return MeasuredValues.Present[chO2]; }, 5000));

        auto* window = new TFormdaten(nullptr);
        TableWindow = window;
        window->show();
        window->OpenTable(table);
        window->EditIntervall->setCurrentIndex(0); // "1 s"
        window->BtStartClick();
        ASSERT_TRUE(window->FRecording);
        // Two records of one second each, then a third that is under way is fine too.
        ASSERT_TRUE(testutil::WaitFor([window] { return window->Table->RecordCount() >= 2; }, 15000));
        window->BtStartClick();
        window->close();
        testutil::Spin(50);
    }
    sim.terminate();
    sim.waitForFinished();
    qunsetenv("KOVIN_COMPORT_TABLE");

    TDbfTable t;
    t.Open(table, true);
    ASSERT_GE(t.RecordCount(), 2);
    int expected = 1;
    bool fractions = false; // the simulator sends decimals; a locale that drops them records whole numbers
    for (t.First(); !t.Eof(); t.Next()) {
        EXPECT_EQ(t.FieldByName("NUMMER").AsInteger(), expected++);
        EXPECT_EQ(t.FieldByName("DAUER").AsInteger(), 1);
        const double o2 = t.FieldByName("O2").AsFloat();
        EXPECT_GT(o2, 3.0);
        EXPECT_LT(o2, 15.0);
        EXPECT_FALSE(t.FieldByName("TG").IsNull());
        EXPECT_EQ(t.FieldByName("EINHEITTOX").AsString(), "ppm");
        EXPECT_EQ(t.FieldByName("ZEIT").AsString().size(), 19);
        fractions = fractions || o2 != std::floor(o2) ||
                    t.FieldByName("TG").AsFloat() != std::floor(t.FieldByName("TG").AsFloat());
    }
    EXPECT_TRUE(fractions);
}

} // namespace
