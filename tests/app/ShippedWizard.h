#pragma once

#include "app/RegWind.h"
#include "app/TestElements.h"
#include "app/WizardHost.h"
#include "elements/CHoverButton.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "support/TempEnv.h"
#include "support/WizardWalk.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>

namespace testsupport {

// The shipped pages by index: the send page without and with the internet method, whichever
// applies, then the thank-you page.
inline constexpr int kSendPage = 4;
inline constexpr int kInternetSendPage = 5;
inline constexpr int kThanksPage = 6;

/// The real host, with a window whose channels a test answers.
class ChannelHost : public WizardHost {
public:
    RegWind* CreateWindow(const ElementLine& line, PageScriptMgr& mgr) override
    {
        return new ChannelWindow(line, &mgr);
    }
};

/// The wizard built from the edition's own resources, as the program builds it, by the host
/// the test chooses.
template <typename Host> class ShippedWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MessageBox::InstallRecorder();
        platform::MessageBox::ClearShown();
        // The shipped vendor values name a server; without one the send page is the one
        // most tests walk, and no test reaches for the example host.
        NameServer("");
        Rebuild();
    }
    /// The vendor's registration server as the profile names it; empty, none.
    static void NameServer(std::string_view address)
    {
        ASSERT_TRUE(platform::Profile::WriteString("Internet/Server", address));
    }
    /// A fresh wizard, as at a new start of the program; the settings and files stay.
    void Rebuild()
    {
        if (window)
            host.DestroyWindow(window);
        window = nullptr;
        std::string_view pages = host.FindScript("PAGES").value_or(std::string_view {});
        ASSERT_FALSE(pages.empty());
        m_in = std::make_unique<NimStrStream>(pages);
        mgr = std::make_unique<PageScriptMgr>(m_in.get(), host);
        mgr->Run();
        window = mgr->Window();
        ASSERT_NE(window, nullptr);
        window->UseApplicationParts(nullptr, printView);
    }
    void TearDown() override
    {
        if (window)
            host.DestroyWindow(window);
        platform::MessageBox::RemoveRecorder();
    }

    TempEnv env;
    Host host;
    std::unique_ptr<PageScriptMgr> mgr;
    RegWind* window = nullptr;
    // The print view each rebuilt window prints through; none unless the test makes one.
    channels::CPrintMeView* printView = nullptr;

private:
    std::unique_ptr<NimStrStream> m_in;
};

/// The element with the tag on the current page, as its class.
template <typename T> T* Current(RegWind* window, const char* tag)
{
    return walk::Current<T>(window, tag);
}

// The customer's walk, shared with `make demo`; here each step must succeed.
inline void Click(RegWind* window, const char* tag)
{
    ASSERT_EQ(walk::Click(window, tag), "");
}

inline void Type(RegWind* window, const char* tag, const char* text)
{
    ASSERT_EQ(walk::Type(window, tag, text), "");
}

inline void Choose(RegWind* window, const char* tag, const char* item)
{
    ASSERT_EQ(walk::Choose(window, tag, item), "");
}

inline void FillPersonalDetails(RegWind* window)
{
    ASSERT_EQ(walk::FillPersonalDetails(window), "");
}

/// From the welcome page along the personal branch to the page that sends the registration.
inline void GoToSendingPage(RegWind* window)
{
    ASSERT_EQ(walk::GoToSendingPage(window), "");
}

} // namespace testsupport
