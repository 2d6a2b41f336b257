#include <QByteArray>

#include <gtest/gtest.h>

#include "support/TempEnv.h"

// For tests that construct the application object themselves.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    testsupport::TempEnv processWide;
    return RUN_ALL_TESTS();
}
