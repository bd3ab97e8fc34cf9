// GoogleTest main for tests that need a Qt application (fonts, widgets,
// printing). Runs headless when no display platform is chosen, and with no
// print server but the tests' own.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test prints on the machine's own printers: a test that prints
    // starts a print server of its own and points here at it.
    qputenv("CUPS_SERVER", "/proc/self/no-print-server-here");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
