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
    DialogProgress(QWidget* parent, bool* cancelFlag)
        : m_dialog(2011, parent)
    {
        m_dialog.SetCancelFlag(cancelFlag);
        m_dialog.CreateDialog();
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
    void AnnounceFailure() override { m_dialog.AnnounceFailure(); }
    std::optional<std::int64_t> CancelTime() const override { return m_dialog.CancelTime(); }

    StatusDialog m_dialog;
};

// The wizard as the session sees it; Cancel is clicked on the dialog when asked.
class DialogWindow : public SessionWindow {
public:
    std::unique_ptr<SessionProgress> OpenProgress(int, bool* cancelFlag) override
    {
        auto progress = std::make_unique<DialogProgress>(&m_parent, cancelFlag);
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

class CancelHoldTest : public testing::TestWithParam<PhaseCase> {
protected:
    void SetUp() override
    {
        platform::Profile::WriteString(LineService::kDeviceSetting, "/dev/null");
        platform::MessageBox::InstallRecorder();
        DialogStaticDisplayer::SetOutputObserver([this](std::string_view text) {
            std::string line(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line.empty())
                return;
            m_shown.push_back({ platform::Clock::Milliseconds(), line });
            if (!m_clicked && GetParam().at[0] != '\0' && line == GetParam().at) {
                m_clicked = true;
                m_window.ClickCancelSoon();
            }
        });
    }
    void TearDown() override
    {
        DialogStaticDisplayer::SetOutputObserver({});
        platform::MessageBox::RemoveRecorder();
        cancelRequested = false;
        ClearStringTables();
    }

    bool Shows(const std::string& text, std::int64_t from, std::int64_t to) const
    {
        return std::any_of(m_shown.begin(), m_shown.end(),
            [&](const Shown& s) { return s.text == text && s.at >= from && s.at <= to; });
    }

    testsupport::TempEnv m_env;
    testsupport::VirtualTime m_time { 1'000'000 };
    VirtualModem m_modem { m_time, GetParam().setup };
    DialogWindow m_window;
    std::vector<Shown> m_shown;
    bool m_clicked = false;
};

TEST_P(CancelHoldTest, TheDialogClosesThreeAndAHalfSecondsAfterCancelWithTheLineClosed)
{
    FieldList fields;
    fields.SetString(FieldTag(std::string_view("_CAL")), GetParam().number);
    fields.SetString(FieldTag(std::string_view("FNAM")), "Ada");
    ModemSession session(m_window, fields);
    std::size_t sentBefore = 0;
    m_window.beforeClick = [&] { sentBefore = m_modem.DataSentFrom(0).size(); };
    if (GetParam().at[0] == '\0')
        m_modem.OnFirstData([this] { m_window.ClickCancelSoon(); });

    EXPECT_FALSE(session.Run());
    const std::int64_t gone = platform::Clock::Milliseconds();

    const auto cancelled = std::find_if(
        m_shown.begin(), m_shown.end(), [](const Shown& s) { return s.text == "Cancelled"; });
    ASSERT_NE(cancelled, m_shown.end()) << "Cancel was never pressed";
    const std::int64_t pressed = cancelled->at;

    EXPECT_GE(gone - pressed, kHoldMs);
    EXPECT_LE(gone - pressed, kHoldMs + kSlackMs) << "the dialog stayed too long";
    ASSERT_TRUE(m_modem.ClosedAt().has_value());
    EXPECT_LE(*m_modem.ClosedAt(), gone);
    EXPECT_TRUE(Shows("Connection Cancelled", pressed, pressed + kHoldMs));
    // Nothing went to the far end after the press but the escape to the modem.
    const std::string after = m_modem.DataSentFrom(0).substr(sentBefore);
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

} // namespace
