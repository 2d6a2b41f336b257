#include <QByteArray>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "comms/tls/QtTlsLink.h"
#include "platform/Service.h"
#include "support/TempEnv.h"

// For the display-free libraries: an event loop, and nothing of the user interface.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Nothing a test does may reach the real home folder, even a test that forgets its fixture.
    testsupport::TempEnv processWide;
    // The tests link the network module's code in rather than load it.
    platform::Service<TlsLinks>::Replace(&QtTlsLinks());
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
