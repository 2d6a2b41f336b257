#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include "desktop/DesktopServices.h"
#include "support/TempEnv.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // Nothing a test does may reach the real home folder, even a test that forgets its fixture.
    testsupport::TempEnv processWide;
    QApplication app(argc, argv);
    platform::DesktopServices::Install();
    return RUN_ALL_TESTS();
}
