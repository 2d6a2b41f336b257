/*
 * Runs whole registration sessions against a peer process that plays the server over TLS on
 * loopback, and checks what a user would see. The fixture writes the peer's address and the test
 * authority to the profile, where the session finds its settings; Run then builds a session on the
 * fixture's window and fields and keeps its failure. Results are read from the window's journal
 * and from the bytes the peer recorded. A hook on the progress animation lets a test cancel in
 * mid-session. Tests with several sessions clear the journal and start a new server between them.
 */
#include "session/InternetSession.h"

#include "comms/CommDevice.h"
#include "peers/CommandRecord.h"
#include "peers/PeerProcess.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "record/FieldList.h"
#include "session/RecordingWindow.h"
#include "support/PrivateProxy.h"
#include "support/ScopedEnv.h"
#include "support/TempEnv.h"
#include "support/TestCertificates.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

const testsupport::TestCertificates& Certs()
{
    return testsupport::TestCertificates::Shared();
}

using namespace sessiontest;
using Failure = TlsDevice::Failure;

// A window whose progress display can act when a status line appears, as a user would.
class ReactingWindow : public RecordingWindow {
public:
    // The base class makes the real progress display, so the journal is kept as usual; the wrapper
    // only adds the hook. The session's cancel flag is remembered for the hook to raise.
    std::unique_ptr<SessionProgress> OpenProgress(int templateId, bool* cancelFlag) override
    {
        cancel = cancelFlag;
        auto progress = RecordingWindow::OpenProgress(templateId, cancelFlag);
        return std::make_unique<Reacting>(std::move(progress), *this);
    }
    // Called at each animation step with the status lines so far; nothing happens while it is
    // empty.
    std::function<void(const std::vector<std::string>& status)> onPump;
    // The session's flag that the dialog's Cancel raises.
    bool* cancel = nullptr;

private:
    // Passes every call on to the display it owns except Animate, which goes to the window's hook
    // instead.
    class Reacting : public SessionProgress {
    public:
        Reacting(std::unique_ptr<SessionProgress> inner, ReactingWindow& window)
            : m_inner(std::move(inner))
            , m_window(window)
        {
        }
        Displayer* CreateStatusDisplayer(int id) override
        {
            return m_inner->CreateStatusDisplayer(id);
        }
        void SetIcon(int id, int icon) override { m_inner->SetIcon(id, icon); }
        void StartAnimation(int id, int first, int last) override
        {
            m_inner->StartAnimation(id, first, last);
        }
        void StopAnimation(int icon) override { m_inner->StopAnimation(icon); }
        void Animate() override
        {
            if (m_window.onPump)
                m_window.onPump(m_window.journal.status);
        }
        void Hide() override { m_inner->Hide(); }

    private:
        std::unique_ptr<SessionProgress> m_inner;
        ReactingWindow& m_window;
    };
};

class InternetSessionTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without
        // certificates.
        ASSERT_TRUE(Certs().Ok()) << "openssl could not make the test certificates";
        // Cuts pauses to a hundredth; the tests that run many sessions in a row depend on it to
        // finish soon.
        m_pauses.SetFactor(0.01);
        EXPECT_TRUE(platform::Profile::WriteString(
            InternetSession::kCaFileSetting, Certs().Authority().toStdString()));
        fields.SetString(FieldTag(std::string_view("LNAM")), "Lovelace");
    }

    // The registration server behind TLS on loopback; false when it did not start.
    bool StartServer(QStringList extra = {}, const QString& certificate = "good")
    {
        // Port 0 lets the system choose a free port. The certificate's name selects its key too,
        // so the two match. Two data payloads are expected, the type and the registration itself,
        // and extra options follow the base ones.
        const QStringList base
            = { "--listen", "127.0.0.1:0", "--tls", Certs().Certificate(certificate),
                  Certs().Key(certificate), "--time-factor", "0.05", "--start-delay", "0",
                  "--reply-delay", "0", "--expect", "2", "--reply-hex", ReplyHex() };
        peer = std::make_unique<peers::PeerProcess>(base + extra);
        if (!peer->Start())
            return false;
        const std::string& address = peer->ListenAddress();
        EXPECT_TRUE(platform::Profile::WriteString(InternetSession::kServerSetting,
            "localhost:" + address.substr(address.rfind(':') + 1)));
        return true;
    }

    static QString ReplyHex()
    {
        // Sets dlpr to the two characters "9,", preceded by their count. Carried out, it leaves
        // "set dlpr=9, 0" in the journal, which the tests take as proof that the reply was obeyed.
        const Bytes set = testsupport::CommandRecord("SETF", std::string("dlpr") + char(2) + "9,");
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(set.data()), qsizetype(set.size())).toHex());
    }

    // Each call is a new session on the same window and fields. The failure is copied out because
    // the session ends with this function.
    bool Run()
    {
        InternetSession session(window, fields);
        const bool sent = session.Run();
        failure = session.LastFailure();
        return sent;
    }

    // Members are destroyed in reverse order, so the environment is in place before SetUp writes
    // the profile and outlives the peer and the window.
    testsupport::TempEnv env;
    testsupport::WithoutProxy withoutProxy;
    ReactingWindow window;
    FieldList fields;
    std::unique_ptr<peers::PeerProcess> peer;
    Failure failure = Failure::kNone;
};

TEST_F(InternetSessionTest, ARegistrationGoesOutAndTheReplyIsCarriedOut)
{
    ASSERT_TRUE(StartServer());
    EXPECT_TRUE(InternetSession::IsConfigured());
    ASSERT_TRUE(Run()) << window.journal.status.back();
    // Stopped before its records are read, so that they are complete.
    peer->Stop();

    EXPECT_EQ(failure, Failure::kNone);
    const std::vector<Bytes> payloads = peer->Payloads("in-data");
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(
        std::string(payloads[0].begin(), payloads[0].end()), std::string("TYPE:Register\0", 14));
    const std::string sent(payloads[1].begin(), payloads[1].end());
    EXPECT_NE(sent.find("LNAM:Lovelace"), std::string::npos);
    EXPECT_EQ(window.journal.status,
        (std::vector<std::string> { "Connecting to the registration server",
            "Secure connection made", "Sending your information", "Receiving information",
            "Registration sent" }));
    // The order matters: the window is busy before the first status line, the reply's command
    // comes after the animation has stopped, and idle is last.
    const std::vector<std::string> expected = { "open 2011", "busy", "status line 2012",
        "icon 2021", "icon 2014", "icon 2016", "animate 2017-2018", "animate 2019-2020",
        "stop 2014", "icon 2021", "set dlpr=9, 0", "idle" };
    EXPECT_EQ(window.journal.calls, expected);
}

TEST_F(InternetSessionTest, EachFailureHasItsOwnMessage)
{
    struct Case {
        const char* name;
        QString certificate;
        QStringList serverArgs;
        bool serve;
        Failure failure;
        std::string text;
    };
    // The first three share one failure kind and are told apart only by their text, so both are
    // checked.
    const Case cases[] = {
        { "expired", "expired", {}, true, Failure::kUntrusted, "Certificate not trusted: expired" },
        { "wrong host", "wronghost", {}, true, Failure::kUntrusted,
            "Certificate not trusted: wrong host" },
        { "self-signed", "selfsigned", {}, true, Failure::kUntrusted,
            "Certificate not trusted: self-signed" },
        // A server that makes the secure connection and then says nothing.
        { "stalls", "good", { "--silent" }, true, Failure::kTimedOut,
            "The server did not answer in time" },
        { "drops", "good", { "--hangup-after-in", "30" }, true, Failure::kLost,
            "Connection lost during the exchange" },
        { "refused", "good", {}, false, Failure::kRefused, "The server refused the connection" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.journal = {};
        ASSERT_TRUE(StartServer(c.serverArgs, c.certificate));
        // The server was started only to obtain a port. With it gone the setting still names that
        // port, where nothing listens any more, so the connection is refused.
        if (!c.serve)
            peer.reset();
        EXPECT_FALSE(Run());
        EXPECT_EQ(failure, c.failure);
        ASSERT_FALSE(window.journal.status.empty());
        EXPECT_EQ(window.journal.status.back(), c.text);
        // A failed session must also take its progress display away and leave the window usable.
        EXPECT_TRUE(window.journal.Has("hide"));
        EXPECT_EQ(window.journal.calls.back(), "idle");
    }
}

TEST_F(InternetSessionTest, APinnedKeyIsTrustedWhereTheAuthorityIsNot)
{
    // Replaces the authority that SetUp wrote, leaving the pin as the only ground for trusting the
    // self-signed certificate.
    EXPECT_TRUE(platform::Profile::WriteString(InternetSession::kCaFileSetting, ""));
    ASSERT_TRUE(StartServer({}, "selfsigned"));
    EXPECT_TRUE(platform::Profile::WriteString(
        InternetSession::kPinSetting, Certs().OpenSslPin("selfsigned").toStdString()));
    EXPECT_TRUE(Run()) << window.journal.status.back();

    window.journal = {};
    // The pin in the profile is still that of the self-signed key, so a server with the "good" key
    // must be turned away.
    ASSERT_TRUE(StartServer({}, "good"));
    EXPECT_FALSE(Run()) << "the key of another server";
    EXPECT_EQ(window.journal.status.back(), "Certificate not trusted: pin mismatch");
}

TEST_F(InternetSessionTest, CancelIsHeardInEveryPhase)
{
    for (const char* phase : { "Connecting to the registration server", "Secure connection made",
             "Sending your information", "Receiving information" }) {
        SCOPED_TRACE(phase);
        window.journal = {};
        // The server stalls before its reply, so every phase lasts until the cancel.
        ASSERT_TRUE(StartServer({ "--silent-after-out", "3" }));
        // Raises the flag at the first animation step at which this phase is the latest status
        // line, so the cancel falls inside the phase.
        window.onPump = [this, phase](const std::vector<std::string>& status) {
            if (!status.empty() && status.back() == phase)
                *window.cancel = true;
        };
        EXPECT_FALSE(Run());
        window.onPump = nullptr;
        EXPECT_EQ(failure, Failure::kCancelled);
        EXPECT_EQ(window.journal.status.back(), "Connection Cancelled");
        // Once made, the connection is closed: the server sees the line go.
        if (std::string(phase) != "Connecting to the registration server") {
            EXPECT_EQ(peer->WaitDone(10000), "hangup");
        }
    }
}

TEST_F(InternetSessionTest, ADropAtAnyByteOfTheExchangeIsAFailureNeverASuccess)
{
    // An undisturbed run first, to learn how many bytes go each way. The peer is stopped before
    // they are counted.
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Run());
    peer->Stop();
    const auto in = static_cast<long>(peer->Received().size());
    const auto out = static_cast<long>(peer->Sent().size());
    ASSERT_GT(in, 0);
    ASSERT_GT(out, 0);

    for (const char* direction : { "--hangup-after-in", "--hangup-after-out" }) {
        const long total = std::string(direction) == "--hangup-after-in" ? in : out;
        // Stops short of the total, so at least one byte is always missing; 0 drops the line
        // before the first.
        for (long at = 0; at < total; ++at) {
            SCOPED_TRACE(std::string(direction) + " " + std::to_string(at));
            window.journal = {};
            ASSERT_TRUE(StartServer({ direction, QString::number(at) }));
            const bool sent = Run();
            // Success means the whole reply came: its command was carried out.
            EXPECT_EQ(sent, window.journal.Has("set dlpr=9, 0"));
            // With part of the reply missing, success is impossible. For the other direction the
            // check above only asks that the result and the command agree, since a drop there may
            // come after the reply.
            if (std::string(direction) == "--hangup-after-out") {
                EXPECT_FALSE(sent);
            }
            if (!sent) {
                EXPECT_NE(failure, Failure::kNone);
            }
        }
    }
}

} // namespace
