#include <QByteArray>

#include <gtest/gtest.h>

#include "comms/tls/QtTlsLink.h"
#include "desktop/print/QtPrinting.h"
#include "platform/Service.h"
#include "support/TempEnv.h"

// For tests that construct the application object themselves.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    testsupport::TempEnv processWide;
    // The tests link the network and printing modules' code in rather than load it.
    platform::Service<TlsLinks>::Replace(&QtTlsLinks());
    platform::Service<platform::Printing>::Replace(&QtPrinting());
    return RUN_ALL_TESTS();
}
