#include "module/LogLocal.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// Every test binary gets a widget application, so screen tests can run
// offscreen beside pure ones.
int main(int argc, char** argv) {
    // Into a pipe Windows' C library holds the output in a block: a test that crashes under
    // Wine would take every line before it along. Unbuffered, the log shows where it stopped.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Local logs go to a folder of the run, never to the user's own.
    QTemporaryDir logs;
    LogLocal::definePasta(logs.filePath(QStringLiteral("log")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
