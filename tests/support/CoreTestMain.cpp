#include <QByteArray>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "support/TempEnv.h"

// For the display-free libraries: an event loop, and nothing of the user interface.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Nothing a test does may reach the real home folder, even a test that forgets its fixture.
    testsupport::TempEnv processWide;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
