/*
 * Tests the TLS module as a separately loaded library: a real connection through the built module,
 * the failure when none is found, and the reasons given for modules that can't be used. The first
 * test loads the module's links and puts them in service for its scope, so that each device opened
 * there goes through them. The others expect failure and check the text that explains it.
 */
#include "comms/TlsDevice.h"

#include "peers/PeerProcess.h"
#include "platform/Modules.h"
#include "platform/Service.h"
#include "support/PrivateProxy.h"
#include "support/TempEnv.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const testsupport::TestCertificates& Certs()
{
    return testsupport::TestCertificates::Shared();
}

// The wizard's own module, as it loads it: from the folder the build puts it in.
TlsLinks* BuiltModule(std::string& why)
{
    void* entry = platform::Modules::EntryIn(
        { QStringLiteral(BREVANT_MODULE_BUILD_DIR) }, "brevant-network", "brevant_tls_links", why);
    // The entry arrives as an untyped pointer, so the compiler can't check this cast: the module's
    // function must take nothing and return a TlsLinks pointer.
    return entry ? reinterpret_cast<TlsLinks* (*)()>(entry)() : nullptr;
}

TEST(NetworkModuleTest, TheLoadedModuleMakesTheSecureConnection)
{
    ASSERT_TRUE(Certs().Ok());
    testsupport::TempEnv env;
    testsupport::WithoutProxy withoutProxy;
    std::string why;
    TlsLinks* links = BuiltModule(why);
    // This must stop the test, as the next step dereferences the pointer.
    ASSERT_NE(links, nullptr) << why;
    platform::ScopedService<TlsLinks> useModule(*links);

    // The server takes one connection: the first is refused by the module's own check, which
    // the authority then satisfies.
    for (const bool trusted : { false, true }) {
        SCOPED_TRACE(trusted);
        // Port 0 lets the system choose a free port, so the real one is known only after Start.
        // Each pass has its own server.
        peers::PeerProcess server({ "--listen", "127.0.0.1:0", "--tls", Certs().Certificate("good"),
            Certs().Key("good") });
        ASSERT_TRUE(server.Start());
        const std::string& address = server.ListenAddress();
        TlsDevice device("localhost:" + address.substr(address.rfind(':') + 1));
        if (trusted)
            device.AddCaFile(Certs().Authority());
        EXPECT_EQ(device.Open() == 0, trusted) << device.FailureDetail();
        EXPECT_EQ(device.IsOpen(), trusted);
        EXPECT_EQ(device.LastFailure(),
            trusted ? TlsDevice::Failure::kNone : TlsDevice::Failure::kUntrusted);
        // A refused connection must leave no session facts behind, not even partial ones.
        EXPECT_EQ(device.SessionFacts().size(), trusted ? 4u : 0u);
    }
}

TEST(NetworkModuleTest, WithoutItsModuleTheLineFailsAndSaysWhy)
{
    // Nothing of the kind lies beside the test program, so the real links find no module.
    platform::ScopedService<TlsLinks> useReal(TlsLinks::Real());
    TlsDevice device("localhost:443");
    EXPECT_EQ(device.Open(), CommDevice::kLineError);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.LastFailure(), TlsDevice::Failure::kUnavailable);
    EXPECT_NE(device.FailureDetail().find("network module"), std::string::npos)
        << device.FailureDetail();
    EXPECT_NE(device.FailureDetail().find("brevant-network.so"), std::string::npos);
}

TEST(NetworkModuleTest, AModuleThatCannotBeLoadedIsNamedWithTheReason)
{
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("broken.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared object");
    // Closing flushes the text to disk, so the loader meets a file that exists but isn't a
    // library.
    broken.close();
    struct Case {
        const char* module;
        const char* entry;
        const char* reason;
    };
    // Each row fails at a different stage: no file, a file that won't load, a loaded module
    // without the entry, and a module of another version. The reasons are fragments, so the
    // wording around them may vary.
    const Case cases[] = {
        { "absent", "brevant_tls_links", "absent.so is not installed" },
        { "broken", "brevant_tls_links", "broken.so" },
        { "brevant-network", "no_such_entry", "has no no_such_entry" },
        { "brevant-other", "brevant_tls_links", "is not of version " BREVANT_VERSION },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // A fresh string for each case keeps an earlier reason from satisfying a later check.
        std::string why;
        EXPECT_EQ(
            platform::Modules::EntryIn({ folder.path(), QStringLiteral(BREVANT_MODULE_BUILD_DIR),
                                           QStringLiteral(BREVANT_OTHER_MODULE_DIR) },
                c.module, c.entry, why),
            nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

} // namespace
