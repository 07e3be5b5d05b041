// Shared main of every test program: one QApplication for the whole run, on the
// offscreen platform unless the caller chose another one; none in the child that a test runs
// to see what a client without one meets (without_application.h).
#include "build_app_dir.h"
#include "without_application.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests that need the built application folder find it also when run by hand.
    if (qEnvironmentVariableIsEmpty("TESMOCAD_APP_DIR"))
        qputenv("TESMOCAD_APP_DIR", testmain::kBuildAppDir);
    std::unique_ptr<QApplication> app;
    if (!testmain::WithoutApplication())
        app = std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
