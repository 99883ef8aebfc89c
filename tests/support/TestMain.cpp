// Shared main of the test binaries: a QApplication on the offscreen platform and a
// private configuration folder, so no test touches the user's settings.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/ProductNames.h"
#include "tests/support/Desktop.h"
#include "tests/support/TestUtil.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

// A test binary may bring the program's own application class (the window tests do).
QApplication* CreateTestApplication(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
    // A desktop run gets its X server and window manager before anything talks to X;
    // listing the tests needs neither.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (!listing && !testutil::desktop::StartFromEnvironment()) return 1;
    // gtest_discover_tests runs the binary without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The program ends its bridge by name, whoever started it, as when the main window
    // closes: each test process (and the programs it starts) has a bridge name of its
    // own, so that it ends only a bridge it started itself.
    qputenv("KOVIN_BRIDGE_PROGRAM", "pontoon-" + QByteArray::number(qint64(getpid())));
    // KOVIN_TEST_LOCALE runs the binary as on a desktop with that locale: the
    // QApplication takes the C library's locale from LC_ALL.
    const QByteArray wanted = qgetenv("KOVIN_TEST_LOCALE");
    if (!wanted.isEmpty()) {
        qputenv("LC_ALL", wanted);
        qputenv("LANG", wanted);
    }
    std::unique_ptr<QApplication> app(CreateTestApplication ? CreateTestApplication(argc, argv)
                                                            : new QApplication(argc, argv));
    SetProductNames({QStringLiteral("KOVIN"), QStringLiteral("KOVIN_COMPORT_TABLE")});
    // A run meant for a German desktop that silently ran under "C" would prove nothing.
    if (!wanted.isEmpty() && (!std::setlocale(LC_ALL, nullptr) || *std::localeconv()->decimal_point != ',')) {
        std::fprintf(stderr, "the locale %s is not installed (run scripts/setup.sh)\n", wanted.constData());
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    struct DropAnswers : ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override { testutil::CancelModalAnswers(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropAnswers);
    const int rc = RUN_ALL_TESTS();
    // The windows go before their X server does.
    app.reset();
    testutil::desktop::Stop();
    return rc;
}
