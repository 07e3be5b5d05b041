// Shared main of every test program: one QApplication for the whole run, on the
// offscreen platform unless the caller chose another one.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests that need the built application folder find it also when run by hand.
    if (qEnvironmentVariableIsEmpty("TESMOCAD_APP_DIR"))
        qputenv("TESMOCAD_APP_DIR", TESMOCAD_BUILD_APP_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
