// The entry point of every test program that needs widgets: Qt's offscreen
// platform (no display needed), the program's own process settings,
// title and icon, then GoogleTest; at the end the threads Qt's pool started
// are joined, as the program joins them.
#include <gtest/gtest.h>

#include <QApplication>

#include "application/startup.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    radon::PrepareProcess();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    radon::PrepareApplication();
    const int status = RUN_ALL_TESTS();
    radon::JoinWorkerThreads();
    return status;
}
