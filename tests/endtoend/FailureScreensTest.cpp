// Each way a registration over the internet can fail, brought about for real and painted by
// the shipped wizard, in English and in French: the page with the progress dialog over it, as
// it stands while the failure's message is up, saved as build/screens/internet-*.png.

#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "peers/PeerProcess.h"
#include "platform/Profile.h"
#include "progress/DialogControl.h"
#include "progress/StatusDialog.h"
#include "reminders/RegStatusWriter.h"
#include "session/InternetSession.h"
#include "support/PrivateProxy.h"
#include "support/TestCertificates.h"
#include "support/TestTime.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const testsupport::TestCertificates& Certs()
{
    return testsupport::TestCertificates::Shared();
}

// Grabs the wizard with the progress dialog over it as the dialog goes, which is when the
// failure's message has been up for its whole time.
class DialogGrabber : public QObject {
public:
    DialogGrabber(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~DialogGrabber() override { qApp->removeEventFilter(this); }

    QImage image;
    QString statusText;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        auto* dialog = dynamic_cast<StatusDialog*>(target);
        if (!dialog || event->type() != QEvent::Hide || !image.isNull())
            return false;
        if (auto* status = qobject_cast<QLabel*>(FindDialogControl(dialog, 2012)))
            statusText = status->text().trimmed();
        image = m_window->grab().toImage();
        const QImage over = dialog->grab().toImage();
        // Where the dialog stands over the window; centred if the platform placed it apart.
        QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - m_window->mapToGlobal(QPoint(0, 0));
        if (!QRect(QPoint(0, 0), image.size()).contains(QRect(at, over.size())))
            at = QPoint((image.width() - over.width()) / 2, (image.height() - over.height()) / 2);
        QPainter painter(&image);
        painter.drawImage(at, over);
        return false;
    }

private:
    QWidget* m_window;
};

struct FailureCase {
    const char* name;
    /// The far end brevant-line plays, by certificate and options; none when there is none.
    const char* certificate;
    QStringList serverArgs;
    /// The address when no server is started: one that fails before any traffic leaves.
    const char* address;
    bool wrongPin;
    const char* english;
    const char* french;
};

// The language list's entry, in the script's code page.
const char* const kFrench = "Fran\xE7"
                            "ais FR";

const FailureCase kCases[] = {
    // The broadcast address has no route for a connection: the network is unreachable.
    { "no-network", nullptr, {}, "255.255.255.255:443", false, "No network connection",
        "Aucune connexion r\xE9seau" },
    // A name with an empty label is refused before any look-up is sent.
    { "host-not-found", nullptr, {}, "register..verimont.example:443", false,
        "Registration server not found", "Serveur d'enregistrement introuvable" },
    { "refused", nullptr, {}, "", false, "The server refused the connection",
        "Le serveur a refus\xE9 la connexion" },
    { "timed-out", "good", { "--silent" }, nullptr, false, "The server did not answer in time",
        "Le serveur n'a pas r\xE9pondu \xE0 temps" },
    { "expired", "expired", {}, nullptr, false, "Certificate not trusted: expired",
        "Certificat non fiable : expir\xE9" },
    { "wrong-host", "wronghost", {}, nullptr, false, "Certificate not trusted: wrong host",
        "Certificat non fiable : mauvais h\xF4te" },
    { "self-signed", "selfsigned", {}, nullptr, false, "Certificate not trusted: self-signed",
        "Certificat non fiable : auto-sign\xE9" },
    { "pin-mismatch", "good", {}, nullptr, true, "Certificate not trusted: pin mismatch",
        "Certificat non fiable : empreinte de cl\xE9 diff\xE9rente" },
    { "connection-lost", "good", { "--hangup-after-in", "30" }, nullptr, false,
        "Connection lost during the exchange", "Connexion perdue pendant l'\xE9\x63hange" },
};

class FailureScreensTest : public testsupport::ShippedWizard<WizardHost>,
                           public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        ASSERT_TRUE(Certs().Ok()) << "openssl could not make the test certificates";
        // The failure's three seconds, and the exchange's time-outs, pass quickly.
        pauses.SetFactor(0.02);
        EXPECT_TRUE(platform::Profile::WriteString(
            InternetSession::kCaFileSetting, Certs().Authority().toStdString()));
        ASSERT_TRUE(QDir().mkpath(kFolder));
    }

    bool French() const { return GetParam(); }

    void Configure(const FailureCase& c)
    {
        EXPECT_TRUE(platform::Profile::WriteString(
            InternetSession::kPinSetting, c.wrongPin ? Pin("selfsigned") : std::string()));
        peer.reset();
        std::string address = c.address ? c.address : "";
        if (c.certificate) {
            peer = std::make_unique<peers::PeerProcess>(
                QStringList { "--listen", "127.0.0.1:0", "--tls",
                    Certs().Certificate(c.certificate), Certs().Key(c.certificate), "--time-factor",
                    "0.05", "--start-delay", "0" }
                + c.serverArgs);
            ASSERT_TRUE(peer->Start());
            address
                = "localhost:" + peer->ListenAddress().substr(peer->ListenAddress().rfind(':') + 1);
        } else if (address.empty()) {
            address = "localhost:" + std::to_string(testsupport::PrivateProxy::FreePort());
        }
        EXPECT_TRUE(platform::Profile::WriteString(InternetSession::kServerSetting, address));
    }

    static std::string Pin(const QString& name) { return Certs().OpenSslPin(name).toStdString(); }

    static constexpr const char* kFolder = BREVANT_SCREENS_OUTPUT;
    testsupport::ScaledPauses pauses;
    testsupport::WithoutProxy withoutProxy;
    std::unique_ptr<peers::PeerProcess> peer;
};

TEST_P(FailureScreensTest, EachFailureIsPaintedWithItsOwnMessage)
{
    if (French()) {
        testsupport::Choose(window, "-Lng", kFrench);
        window->HandleEvent(testsupport::Current<NimPopup>(window, "-Lng"), evChoiceMade, 2);
        // The switch is posted, as the platform posts it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->windowTitle().startsWith("Enregistrement"))
            << window->windowTitle().toStdString();
    }
    // A server named, so the send page offers the internet; each case names its own.
    Configure(kCases[0]);
    testsupport::GoToSendingPage(window);
    ASSERT_EQ(walk::ChooseInternet(window), "");
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Configure(c);
        DialogGrabber grabber(window);
        testsupport::Click(window, "-CBT");
        EXPECT_EQ(window->LastResult(), RegStatusWriter::kFailed);
        // The wizard stays on its page, so the customer can try again.
        EXPECT_EQ(window->CurrentPageIndex(), testsupport::kInternetSendPage);
        ASSERT_FALSE(grabber.image.isNull()) << "the progress dialog never went";
        EXPECT_EQ(grabber.statusText.toStdString(),
            QString::fromLatin1(French() ? c.french : c.english).toStdString());
        const QString png
            = QStringLiteral("%1/internet-%2-%3.png").arg(kFolder, c.name, French() ? "fr" : "en");
        EXPECT_TRUE(grabber.image.save(png)) << png.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FailureScreensTest, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "French" : "English"; });

} // namespace
