#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include "comms/tls/QtTlsLink.h"
#include "desktop/DesktopServices.h"
#include "desktop/print/QtPrinting.h"
#include "platform/Service.h"
#include "support/TempEnv.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // Nothing a test does may reach the real home folder, even a test that forgets its fixture.
    testsupport::TempEnv processWide;
    // The tests link the network and printing modules' code in rather than load it.
    platform::Service<TlsLinks>::Replace(&QtTlsLinks());
    platform::Service<platform::Printing>::Replace(&QtPrinting());
    QApplication app(argc, argv);
    platform::DesktopServices::Install();
    return RUN_ALL_TESTS();
}
