#pragma once

#include "app/RegWind.h"
#include "app/TestElements.h"
#include "app/WizardHost.h"
#include "elements/CHoverButton.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "platform/MessageBox.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "support/TempEnv.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>

namespace testsupport {

/// The real host, with a window whose channels a test answers.
class ChannelHost : public WizardHost {
public:
    RegWind* CreateWindow(NimStrStream& in, PageScriptMgr& mgr) override
    {
        return new ChannelWindow(in, &mgr);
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
        std::string_view pages = host.FindScript("PAGES").value_or(std::string_view {});
        ASSERT_FALSE(pages.empty());
        m_in = std::make_unique<NimStrStream>(pages);
        mgr = std::make_unique<PageScriptMgr>(m_in.get(), host);
        mgr->Run();
        window = mgr->Window();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (window)
            host.DestroyWindow(window);
        platform::MessageBox::RemoveRecorder();
        PageScriptMgr::SetDefaultFlags(0);
    }

    TempEnv env;
    Host host;
    std::unique_ptr<PageScriptMgr> mgr;
    RegWind* window = nullptr;

private:
    std::unique_ptr<NimStrStream> m_in;
};

/// The element with the tag on the current page, as its class.
template <typename T> T* Current(RegWind* window, const char* tag)
{
    return dynamic_cast<T*>(window->CurrentPage()->FindByTag(FieldTag(std::string_view(tag))));
}

inline void Click(RegWind* window, const char* tag)
{
    auto* button = Current<CHoverButton>(window, tag);
    ASSERT_NE(button, nullptr) << tag;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
}

inline void Type(RegWind* window, const char* tag, const char* text)
{
    auto* edit = Current<NimEdit>(window, tag);
    ASSERT_NE(edit, nullptr) << tag;
    edit->LineEdit()->clear();
    QTest::keyClicks(edit->LineEdit(), text);
}

inline void Choose(RegWind* window, const char* tag, const char* item)
{
    auto* popup = Current<NimPopup>(window, tag);
    ASSERT_NE(popup, nullptr) << tag;
    popup->SetValueText(item);
}

inline void FillPersonalDetails(RegWind* window)
{
    for (auto [tag, text] : { std::pair { "FNAM", "Ada" }, { "LNAM", "Lovelace" },
                              { "ADD1", "12 St James's Square" }, { "CITY", "London" },
                              { "PHON", "020 7946 0958" },
                              { "ZIPC", "SW1Y 4JH" } })
        Type(window, tag, text);
    Choose(window, "CTRY", "United Kingdom");
    // The United States edition asks for the state from a list.
    if (Current<NimPopup>(window, "STAT"))
        Choose(window, "STAT", "Vermont");
    Choose(window, "DAYS", "10");
    Choose(window, "MNTH", "December");
    Choose(window, "YEAR", "2026");
}

/// From the welcome page along the personal branch to the page that sends the registration.
inline void GoToSendingPage(RegWind* window)
{
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 1);
    FillPersonalDetails(window);
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 3);
    Click(window, "-CBT");
    ASSERT_EQ(window->CurrentPageIndex(), 4);
}

} // namespace testsupport
