// Shared main of the test binaries: a QApplication on the offscreen platform and a
// private configuration folder, so no test touches the user's settings.
#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // gtest_discover_tests runs the binary without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    struct DropAnswers : ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override { testutil::CancelModalAnswers(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropAnswers);
    return RUN_ALL_TESTS();
}
