// Cancel in each phase of a modem call, on virtual time: the real progress dialog, the real
// session and line service, a modem and server in memory.

#include "VirtualModem.h"

#include "comms/CommDevice.h"
#include "comms/Displayer.h"
#include "comms/LineService.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "progress/DialogControl.h"
#include "progress/DialogStaticDisplayer.h"
#include "progress/StatusDialog.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"
#include "record/PimString.h"
#include "script/NimStringTable.h"
#include "session/ModemSession.h"
#include "session/SessionWindow.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using progresstest::VirtualModem;

constexpr const char* kTollFree = "1-800-555-0142";
constexpr const char* kAccessNumber = "+44 20 7946 0000";
constexpr std::int64_t kHoldMs = 3500;
// A poll or two of the line: the session notices the press at its next one.
constexpr std::int64_t kSlackMs = 150;

class DialogProgress : public SessionProgress {
public:
    DialogProgress(QWidget* parent, bool* cancelFlag, std::vector<std::string>& announcedTo)
        : m_dialog(2011, parent)
        , announced(announcedTo)
    {
        m_dialog.SetCancelFlag(cancelFlag);
        EXPECT_TRUE(m_dialog.CreateDialog());
    }
    Displayer* CreateStatusDisplayer(int controlId) override
    {
        return m_dialog.CreateStatusDisplayer(controlId);
    }
    void SetIcon(int controlId, int iconId) override { m_dialog.SetIcon(controlId, iconId); }
    void StartAnimation(int controlId, int first, int last) override
    {
        m_dialog.StartAnimation(controlId, first, last);
    }
    void StopAnimation(int iconId) override { m_dialog.StopAnimation(iconId); }
    void Animate() override { m_dialog.Animate(); }
    void Hide() override { m_dialog.hide(); }
    // Read out as an alert; the text then up is kept.
    void AnnounceFailure() override
    {
        auto* line = qobject_cast<QLabel*>(FindDialogControl(&m_dialog, 2012));
        announced.push_back(line ? line->text().trimmed().toStdString() : std::string());
        m_dialog.AnnounceFailure();
    }
    std::optional<std::int64_t> CancelTime() const override { return m_dialog.CancelTime(); }

    StatusDialog m_dialog;
    std::vector<std::string>& announced;
};

// The wizard as the session sees it; Cancel is clicked on the dialog when asked.
class DialogWindow : public SessionWindow {
public:
    std::unique_ptr<SessionProgress> OpenProgress(int, bool* cancelFlag) override
    {
        auto progress = std::make_unique<DialogProgress>(&m_parent, cancelFlag, announced);
        dialog = &progress->m_dialog;
        return progress;
    }
    void SetBusy(bool) override { }
    Displayer* LogDisplayer() override { return nullptr; }
    void Beep() override { }
    void SetPageValue(const FieldTag&, const PimString&, int) override { }
    void ShowChild(const FieldTag&, bool) override { }
    int BroadcastEvent(int, std::intptr_t) override { return 0; }
    bool CanRunScript() const override { return false; }
    void RunScriptText(std::string_view) override { }
    int CurrentPageIndex() const override { return 0; }
    void SetServerMovedPage(bool) override { }

    // Clicks Cancel at the next pass of the event loop, as a person's click arrives.
    void ClickCancelSoon()
    {
        QTimer::singleShot(0, [this] {
            if (beforeClick)
                beforeClick();
            if (dialog)
                if (auto* cancel = qobject_cast<QAbstractButton*>(FindDialogControl(dialog, 2)))
                    cancel->click();
        });
    }

    StatusDialog* dialog = nullptr;
    std::function<void()> beforeClick;
    std::vector<std::string> announced;

private:
    QWidget m_parent;
};

struct Shown {
    std::int64_t at;
    std::string text;
};

struct PhaseCase {
    const char* name;
    VirtualModem::Setup setup;
    const char* number;
    // Cancel is clicked when the status line shows this; empty: at the first byte the
    // session sends on the connected call (the X.25 logon's first line).
    const char* at;
};

void PrintTo(const PhaseCase& c, std::ostream* out)
{
    *out << c.name;
}

// A whole session with the real dialog on the modem in memory; what the status line showed,
// and when, is kept, and Cancel is clicked when a text given comes up.
class SessionOnVirtualModem : public testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, "/dev/null"));
        platform::MessageBox::InstallRecorder();
        DialogStaticDisplayer::SetOutputObserver([this](std::string_view text) {
            std::string line(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line.empty())
                return;
            m_shown.push_back({ platform::Clock::Milliseconds(), line });
            if (!m_clicked && !m_clickOn.empty() && line == m_clickOn) {
                m_clicked = true;
                m_window.ClickCancelSoon();
            }
        });
    }
    void TearDown() override
    {
        DialogStaticDisplayer::SetOutputObserver({});
        platform::MessageBox::RemoveRecorder();
        ClearStringTables();
    }

    // Runs the call; the virtual time when the dialog was gone.
    std::int64_t Run(const VirtualModem::Setup& setup, const char* number)
    {
        m_modem.emplace(m_time, setup);
        if (m_onFirstData)
            m_modem->OnFirstData(m_onFirstData);
        FieldList fields;
        fields.SetString(FieldTag(std::string_view("_CAL")), number);
        fields.SetString(FieldTag(std::string_view("FNAM")), "Ada");
        ModemSession session(m_window, fields);
        EXPECT_FALSE(session.Run());
        return platform::Clock::Milliseconds();
    }

    const Shown* Find(const std::string& text, std::int64_t from = 0) const
    {
        for (const Shown& s : m_shown) {
            if (s.text == text && s.at >= from)
                return &s;
        }
        return nullptr;
    }
    bool Shows(const std::string& text, std::int64_t from, std::int64_t to) const
    {
        const Shown* s = Find(text, from);
        return s && s->at <= to;
    }

    testsupport::TempEnv m_env;
    testsupport::VirtualTime m_time { 1'000'000 };
    std::optional<VirtualModem> m_modem;
    DialogWindow m_window;
    std::vector<Shown> m_shown;
    std::string m_clickOn;
    std::function<void()> m_onFirstData;
    bool m_clicked = false;
};

class CancelHoldTest : public SessionOnVirtualModem,
                       public testing::WithParamInterface<PhaseCase> { };

TEST_P(CancelHoldTest, TheDialogClosesThreeAndAHalfSecondsAfterCancelWithTheLineClosed)
{
    m_clickOn = GetParam().at;
    std::size_t sentBefore = 0;
    m_window.beforeClick = [&] { sentBefore = m_modem->DataSentFrom(0).size(); };
    if (m_clickOn.empty())
        m_onFirstData = [this] { m_window.ClickCancelSoon(); };
    const std::int64_t gone = Run(GetParam().setup, GetParam().number);

    const Shown* cancelled = Find("Cancelled");
    ASSERT_NE(cancelled, nullptr) << "Cancel was never pressed";
    const std::int64_t pressed = cancelled->at;
    EXPECT_GE(gone - pressed, kHoldMs);
    EXPECT_LE(gone - pressed, kHoldMs + kSlackMs) << "the dialog stayed too long";
    ASSERT_TRUE(m_modem->ClosedAt().has_value());
    EXPECT_LE(*m_modem->ClosedAt(), gone);
    EXPECT_TRUE(Shows("Connection Cancelled", pressed, pressed + kHoldMs));
    // Nothing went to the far end after the press but the escape to the modem.
    const std::string after = m_modem->DataSentFrom(0).substr(sentBefore);
    EXPECT_EQ(after.find_first_not_of('+'), std::string::npos) << after.size() << " bytes";
}

VirtualModem::Setup Dialling()
{
    VirtualModem::Setup setup;
    setup.dialMs = -1;
    return setup;
}

VirtualModem::Setup Silent()
{
    VirtualModem::Setup setup;
    setup.dialMs = 500;
    setup.server = false;
    return setup;
}

VirtualModem::Setup Slow()
{
    VirtualModem::Setup setup;
    setup.dialMs = 500;
    setup.lineRate = 300;
    return setup;
}

VirtualModem::Setup NoReply(bool ignoreEscape = false)
{
    VirtualModem::Setup setup;
    setup.dialMs = 500;
    setup.reply = false;
    setup.ignoreEscape = ignoreEscape;
    return setup;
}

VirtualModem::Setup Chattering()
{
    VirtualModem::Setup setup;
    setup.dialMs = 500;
    setup.server = false;
    setup.chatterPerSecond = 240;
    return setup;
}

INSTANTIATE_TEST_SUITE_P(Phases, CancelHoldTest,
    testing::Values(PhaseCase { "Dialling", Dialling(), kTollFree, "Dialing Call" },
        PhaseCase { "X25Logon", Silent(), kAccessNumber, "" },
        PhaseCase { "SendingAt300", Slow(), kTollFree, "Sending your information" },
        PhaseCase { "Receiving", NoReply(), kTollFree, "Receiving information" },
        PhaseCase { "ChatteringLine", Chattering(), kTollFree, "Connected" },
        PhaseCase { "ModemIgnoresEscape", NoReply(true), kTollFree, "Receiving information" }),
    [](const testing::TestParamInfo<PhaseCase>& info) { return std::string(info.param.name); });

class FailedCallTest : public SessionOnVirtualModem { };

// The server never sends its start packet: the call ends on the failure, on the screen and read
// out, and the dialog stays through the hang-up, saying so, until the line is closed.
TEST_F(FailedCallTest, NoStartPacketEndsOnAnAnnouncedFailureAfterTheLineIsClosed)
{
    VirtualModem::Setup setup;
    setup.dialMs = 500;
    setup.server = false;
    // Only closing the line ends this call, after the hang-up's whole wait for the modem.
    setup.ignoreEscape = true;
    const std::int64_t gone = Run(setup, kTollFree);

    const Shown* failed = Find("Connection failed");
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(m_modem->ClosedAt().has_value());
    const std::int64_t closed = *m_modem->ClosedAt();
    const Shown* hangingUp = Find("Hanging up", failed->at);
    ASSERT_NE(hangingUp, nullptr) << "the hang-up outlasted the failure's hold unannounced";
    EXPECT_LT(hangingUp->at, closed);
    EXPECT_GE(hangingUp->at - failed->at, 1500);
    // The dialog ends on what happened, read out as an alert, after the line is closed.
    EXPECT_EQ(m_shown.back().text, "Connection failed");
    EXPECT_GE(m_shown.back().at, closed);
    EXPECT_GE(gone - m_shown.back().at, 1500);
    EXPECT_EQ(m_window.announced, std::vector<std::string>(2, "Connection failed"));
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());
}

// Cancel still works while a failed call is hung up: the wait for the modem ends at once.
TEST_F(FailedCallTest, CancelDuringTheHangUpOfAFailedCallClosesTheLineAtOnce)
{
    VirtualModem::Setup setup;
    setup.dialMs = 500;
    setup.server = false;
    setup.ignoreEscape = true;
    m_clickOn = "Hanging up";
    Run(setup, kTollFree);

    const Shown* hangingUp = Find("Hanging up");
    ASSERT_NE(hangingUp, nullptr);
    ASSERT_TRUE(m_modem->ClosedAt().has_value());
    // Its whole wait, guard and answer, would be 7 s.
    EXPECT_LE(*m_modem->ClosedAt() - hangingUp->at, 500);
    EXPECT_EQ(m_shown.back().text, "Connection failed");
}

} // namespace
