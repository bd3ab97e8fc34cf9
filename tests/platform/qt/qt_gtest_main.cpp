// GoogleTest main for tests that need a Qt application (fonts, widgets,
// printing). Runs headless on the tests' screens when no display platform
// or the plain offscreen one is chosen, with no print server but the tests'
// own, and with a settings folder of the run's own.
#include "tests/platform/qt/test_screens.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") qputenv("QT_QPA_PLATFORM", testscreens::kPlatform);
    // No test prints on the machine's own printers: a test that prints
    // starts a print server of its own and points here at it.
    qputenv("CUPS_SERVER", "/proc/self/no-print-server-here");
    // Nothing a test does reaches the user's own settings folder (what the
    // program keeps beside its settings file among them).
    QTemporaryDir config(QDir::tempPath() + QStringLiteral("/kv-config-XXXXXX"));
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
