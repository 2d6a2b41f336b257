#include "comms/TlsDevice.h"

#include "peers/PeerProcess.h"
#include "platform/Pause.h"
#include "support/PrivateProxy.h"
#include "support/ScopedEnv.h"
#include "support/TempEnv.h"
#include "support/TestCertificates.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

const testsupport::TestCertificates& Certs()
{
    return testsupport::TestCertificates::Shared();
}

using Failure = TlsDevice::Failure;
using Distrust = TlsDevice::Distrust;
using testsupport::ScopedEnv;

class TlsDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Certs().Ok()) << "openssl could not make the test certificates";
    }

    // A TLS server on loopback with that certificate; its port, or 0.
    int StartServer(const QString& name, QStringList extra = {})
    {
        m_peer = std::make_unique<peers::PeerProcess>(
            QStringList {
                "--listen", "127.0.0.1:0", "--tls", Certs().Certificate(name), Certs().Key(name) }
            + extra);
        if (!m_peer->Start())
            return 0;
        const std::string& address = m_peer->ListenAddress();
        return std::stoi(address.substr(address.rfind(':') + 1));
    }

    testsupport::TempEnv env;
    testsupport::WithoutProxy withoutProxy;
    std::unique_ptr<peers::PeerProcess> m_peer;
};

TEST_F(TlsDeviceTest, TheCertificateDecidesWhetherTheLineOpens)
{
    struct Case {
        const char* server;
        bool trustAuthority;
        std::string pin;
        Failure failure;
        Distrust distrust;
    };
    const std::string selfSignedPin = Certs().OpenSslPin("selfsigned").toStdString();
    const std::string goodPin = Certs().OpenSslPin("good").toStdString();
    ASSERT_FALSE(selfSignedPin.empty());
    const Case cases[] = {
        { "good", true, "", Failure::kNone, Distrust::kNone },
        { "expired", true, "", Failure::kUntrusted, Distrust::kExpired },
        { "wronghost", true, "", Failure::kUntrusted, Distrust::kWrongHost },
        { "selfsigned", true, "", Failure::kUntrusted, Distrust::kSelfSigned },
        { "good", false, "", Failure::kUntrusted, Distrust::kUnknownIssuer },
        // The pin stands in for the authority and the host name...
        { "selfsigned", false, selfSignedPin, Failure::kNone, Distrust::kNone },
        { "wronghost", false, "sha256//" + Certs().OpenSslPin("wronghost").toStdString(),
            Failure::kNone, Distrust::kNone },
        // ...and once set it must match, even when the chain is valid.
        { "good", true, selfSignedPin, Failure::kUntrusted, Distrust::kPinMismatch },
        { "good", true, "not a pin", Failure::kUntrusted, Distrust::kPinMismatch },
        { "good", true, goodPin, Failure::kNone, Distrust::kNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " pin " + c.pin);
        const int port = StartServer(c.server);
        ASSERT_NE(port, 0);
        TlsDevice device("localhost:" + std::to_string(port));
        if (c.trustAuthority)
            device.AddCaCertificates(Certs().AuthorityCertificates());
        device.SetPin(c.pin);
        const int opened = device.Open();
        EXPECT_EQ(device.LastFailure(), c.failure) << device.FailureDetail();
        EXPECT_EQ(device.LastDistrust(), c.distrust);
        EXPECT_EQ(opened == 0, c.failure == Failure::kNone);
        EXPECT_EQ(device.IsOpen(), c.failure == Failure::kNone);
    }
}

TEST_F(TlsDeviceTest, TheSessionFactsNameTheProtocolCipherAndServer)
{
    const int port = StartServer("good");
    ASSERT_NE(port, 0);
    TlsDevice device("localhost:" + std::to_string(port));
    EXPECT_TRUE(device.SessionFacts().empty());
    device.AddCaCertificates(Certs().AuthorityCertificates());
    ASSERT_EQ(device.Open(), 0) << device.FailureDetail();
    const std::vector<std::string> facts = device.SessionFacts();
    ASSERT_EQ(facts.size(), 4u);
    EXPECT_TRUE(facts[0] == "Protocol: TLS 1.2" || facts[0] == "Protocol: TLS 1.3") << facts[0];
    EXPECT_GT(facts[1].size(), std::string("Cipher: ").size());
    EXPECT_NE(facts[2].find("CN=localhost"), std::string::npos) << facts[2];
    const QSslCertificate served = QSslCertificate::fromPath(Certs().Certificate("good")).front();
    EXPECT_EQ(facts[3],
        "Fingerprint (SHA-256): "
            + served.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString());
}

TEST_F(TlsDeviceTest, APinIsTheHashOfTheSubjectPublicKeyInfo)
{
    for (const char* name : { "good", "selfsigned" }) {
        SCOPED_TRACE(name);
        const QList<QSslCertificate> chain
            = QSslCertificate::fromPath(Certs().Certificate(QString::fromLatin1(name)));
        ASSERT_EQ(chain.size(), 1);
        EXPECT_EQ(TlsDevice::PinOf(chain.front()), Certs().OpenSslPin(name).toStdString());
    }
}

TEST_F(TlsDeviceTest, ConnectionsThatCannotBeMadeSayWhy)
{
    const int closedPort = testsupport::PrivateProxy::FreePort();
    ASSERT_NE(closedPort, 0);
    struct Case {
        std::string address;
        Failure failure;
    };
    const Case cases[] = {
        { "127.0.0.1:" + std::to_string(closedPort), Failure::kRefused },
        { "no port here", Failure::kHostNotFound },
        { "localhost:0", Failure::kHostNotFound },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        TlsDevice device(c.address);
        EXPECT_EQ(device.Open(), CommDevice::kLineError);
        EXPECT_EQ(device.LastFailure(), c.failure) << device.FailureDetail();
        EXPECT_FALSE(device.IsOpen());
    }
}

TEST_F(TlsDeviceTest, ACancelEndsTheConnectingAtOnce)
{
    // A listener that never answers the handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    bool cancel = true; // made before the device, so gone after it
    TlsDevice device("127.0.0.1:" + std::to_string(silent.serverPort()));
    device.SetCancelFlag(&cancel);
    EXPECT_EQ(device.Open(), CommDevice::kCancelled);
    EXPECT_EQ(device.LastFailure(), Failure::kCancelled);
    cancel = false;

    // Without the cancel the connect limit ends it.
    testsupport::ScaledPauses pauses;
    pauses.SetFactor(0.02);
    EXPECT_EQ(device.Open(), CommDevice::kLineError);
    EXPECT_EQ(device.LastFailure(), Failure::kTimedOut);
}

TEST_F(TlsDeviceTest, AddressesNameAHostAndAPort)
{
    struct Case {
        const char* text;
        std::optional<std::string> host;
        int port;
    };
    const Case cases[] = {
        { "register.verimont.example:443", "register.verimont.example", 443 },
        { "[::1]:8443", "::1", 8443 },
        { "127.0.0.1:65535", "127.0.0.1", 65535 },
        { "host", std::nullopt, 0 },
        { "host:", std::nullopt, 0 },
        { ":443", std::nullopt, 0 },
        { "host:0", std::nullopt, 0 },
        { "host:65536", std::nullopt, 0 },
        { "host:44x", std::nullopt, 0 },
        { "::1:443", std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TlsDevice::Address> address = TlsDevice::ParseAddress(c.text);
        ASSERT_EQ(address.has_value(), c.host.has_value());
        if (address) {
            EXPECT_EQ(address->host, *c.host);
            EXPECT_EQ(address->port, c.port);
        }
    }
}

TEST_F(TlsDeviceTest, TheSystemProxyCarriesTheConnection)
{
    struct Case {
        const char* variable;
        bool tunnelsToServer;
        const char* bypass;
        Failure failure;
    };
    const Case cases[] = {
        { "https_proxy", true, nullptr, Failure::kNone },
        { "HTTPS_PROXY", true, nullptr, Failure::kNone },
        // A proxy that will not tunnel to that port refuses.
        { "https_proxy", false, nullptr, Failure::kProxyRefused },
        // A host the proxy is not for is reached directly.
        { "https_proxy", false, "localhost", Failure::kNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + (c.tunnelsToServer ? " tunnels" : " refuses"));
        const int port = StartServer("good");
        ASSERT_NE(port, 0);
        testsupport::PrivateProxy proxy(c.tunnelsToServer ? port : port + 1);
        ASSERT_TRUE(proxy.Ready()) << "tinyproxy did not start";
        ScopedEnv lower("https_proxy"), upper("HTTPS_PROXY"), bypass("no_proxy");
        qputenv(c.variable, proxy.Url());
        if (c.bypass)
            qputenv("no_proxy", c.bypass);
        TlsDevice device("localhost:" + std::to_string(port));
        device.AddCaCertificates(Certs().AuthorityCertificates());
        EXPECT_EQ(device.Open() == 0, c.failure == Failure::kNone);
        EXPECT_EQ(device.LastFailure(), c.failure) << device.FailureDetail();
        EXPECT_EQ(proxy.Log().contains("): CONNECT localhost:"), c.bypass == nullptr)
            << proxy.Log().toStdString();
    }
}

} // namespace
