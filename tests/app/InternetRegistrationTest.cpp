#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "elements/NimValueCaption.h"
#include "peers/CommandRecord.h"
#include "peers/PeerProcess.h"
#include "platform/Profile.h"
#include "reminders/RegStatusWriter.h"
#include "session/InternetSession.h"
#include "support/PrivateProxy.h"
#include "support/TestCertificates.h"
#include "support/TestTime.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr bool kInternational = std::string_view(BREVANT_EDITION) == "intl";

using Bytes = std::vector<std::uint8_t>;

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The registration server's reply: the number in RGNO, as the registration service sends it.
QString NumberReply(const std::string& number)
{
    if (number.empty())
        return {};
    const Bytes set
        = testsupport::CommandRecord("SETF", "RGNO" + std::string(1, char(number.size())) + number);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(set.data()), qsizetype(set.size())).toHex());
}

// The shipped wizard with its real channels, sending over TLS to the simulated server on
// loopback.
class InternetRegistrationTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::TestCertificates::Shared().Ok())
            << "openssl could not make the test certificates";
        ShippedWizard::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_pauses.SetFactor(0.01);
        ASSERT_TRUE(platform::Profile::WriteString(InternetSession::kCaFileSetting,
            testsupport::TestCertificates::Shared().Authority().toStdString()));
    }

    // The server, and the wizard started afresh with it named; false when it did not start.
    void StartServer(const std::string& number)
    {
        const auto& certs = testsupport::TestCertificates::Shared();
        peer = std::make_unique<peers::PeerProcess>(
            QStringList { "--listen", "127.0.0.1:0", "--tls", certs.Certificate("good"),
                certs.Key("good"), "--time-factor", "0.05", "--start-delay", "0", "--reply-delay",
                "0", "--expect", "3", "--reply-hex", NumberReply(number) });
        ASSERT_TRUE(peer->Start());
        const std::string& address = peer->ListenAddress();
        NameServer("localhost:" + address.substr(address.rfind(':') + 1));
        Rebuild();
    }

    void SwitchToFrench()
    {
        testsupport::Choose(window, "-Lng",
            "Fran\xE7"
            "ais FR");
        window->HandleEvent(testsupport::Current<NimPopup>(window, "-Lng"), evChoiceMade, 2);
        QCoreApplication::processEvents();
    }

    QWidget* OnThanksPage(const char* tag) const
    {
        NimWind* element
            = window->Page(testsupport::kThanksPage)->FindByTag(FieldTag(std::string_view(tag)));
        return element ? dynamic_cast<QWidget*>(element) : nullptr;
    }

    testsupport::ScaledPauses m_pauses;
    testsupport::WithoutProxy m_withoutProxy;
    std::unique_ptr<peers::PeerProcess> peer;
};

TEST_F(InternetRegistrationTest, ARegistrationOverTlsEndsOnTheThankYouPageWithItsNumber)
{
    struct Case {
        const char* name;
        bool french;
        std::string number; // empty: the reply sets no number
        const char* shown;
    };
    const std::vector<Case> cases = {
        { "english", false, "100042", "Your registration number: 100042" },
        { "english-no-number", false, "", nullptr },
        { "french", true, "100043", "Votre num\u00e9ro d\u2019enregistrement\u00a0: 100043" },
    };
    const QString folder = QStringLiteral(BREVANT_PAGES_OUTPUT "/") + BREVANT_EDITION;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Case& c : cases) {
        if (c.french && !kInternational)
            continue;
        SCOPED_TRACE(c.name);
        StartServer(c.number);
        if (HasFatalFailure())
            return;
        if (c.french)
            SwitchToFrench();
        testsupport::GoToSendingPage(window);
        ASSERT_EQ(window->CurrentPageIndex(), testsupport::kInternetSendPage);
        testsupport::Click(window, "-CBT");
        EXPECT_EQ(peer->WaitDone(10000), "ok");
        peer->Stop();

        ASSERT_EQ(window->LastResult(), RegStatusWriter::kInternet)
            << (platform::MessageBox::ShownBoxes().empty()
                       ? ""
                       : platform::MessageBox::ShownBoxes().back().text);
        ASSERT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
        EXPECT_TRUE(OnThanksPage("-OKI")->isVisible());
        EXPECT_FALSE(OnThanksPage("-OKM")->isVisible());
        auto* number = dynamic_cast<QLabel*>(OnThanksPage("RGNO"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->isVisible(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(number->text(), QString::fromUtf8(c.shown));
        }

        const std::vector<Bytes> payloads = peer->Payloads("in-data");
        ASSERT_EQ(payloads.size(), 3u);
        EXPECT_EQ(Text(payloads[0]), std::string("TYPE:Register\0", 14));
        EXPECT_NE(Text(payloads[2]).find("LNAM:Lovelace"), std::string::npos);
        EXPECT_NE(Text(payloads[2]).find(";MTH:;NET"), std::string::npos);
        // The number is the server's to give, never the wizard's to send.
        EXPECT_EQ(Text(payloads[2]).find("RGNO"), std::string::npos);

        EXPECT_TRUE(window->grab().toImage().save(
            QString("%1/thanks-internet-%2.png").arg(folder, c.name)));
    }
}

} // namespace
