// Test entry point: one QApplication on the offscreen platform for every suite.
#include <QApplication>
#include <gtest/gtest.h>
#include <time.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // With TZ unset, glibc frees and copies its note of the time zone on
    // every local time conversion, under a lock of its own that
    // ThreadSanitizer cannot see, so the workers' file dates (imports, font
    // files) showed up as races. ":/etc/localtime" is the zone an unset TZ
    // means, to glibc and to Qt; read once here, before any thread starts,
    // it is only compared afterwards.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    tzset();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
