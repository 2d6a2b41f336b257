/*
 * Checks how a modem page keeps its dial controls in step with two choices: the location popup,
 * which picks the number to call, and the method group, which decides whether the controls are
 * enabled. Most tests store a choice in the fake control and broadcast the matching event from it;
 * the page then refreshes itself. Others call the refresh or Show directly, or delete a control
 * first, to show that the page copes when one is absent.
 */
#include "elements/ModemPage.h"

#include "ElementFixtures.h"
#include "script/NimStrStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace elementtest;

// The two numbers differ, so the text of the number edit tells which one the page picked.
constexpr const char* kTollFree = "1-800-555-0100";
constexpr const char* kDirect = "1-212-555-0199";

/// A modem page as the United States script builds it: a location popup, the number and
/// prefix edits with their label, a modem-only hint, a country dialer and the method group.
class ModemPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TestWindow>();
        page = MakeElement<ModemPage>("-MOD 0 0 640 460 0 Modem\n", window.get());
        // Setting the numbers does not fill the edit by itself; its text stays empty until a
        // refresh.
        page->SetPhoneNumbers(kTollFree, kDirect);
        location = new TestButton(page, "LOCA", 10, "Location");
        number = new TestEdit(page, "_CAL");
        prefix = new TestEdit(page, "dlpr");
        numberLabel = new TestLabel(page, "-CLT", "Number to call");
        hint = new TestLabel(page, "-HID", "Dialling");
        dialer = new TestDialer(page, "-CTD");
        // The group is the parent of both method buttons, so they are destroyed with it.
        methods = new TestChoiceGroup(page, ";MTH");
        modem = new TestButton(methods, ";MDR", 20, "Modem");
        email = new TestButton(methods, ";EMR", 21, "E-mail");
    }

    void ChooseLocation(int index)
    {
        location->SetValue(index);
        location->BroadcastEvent(evChoiceMade, index);
    }

    // The choice is stored before the broadcast because the page refreshes while the event is
    // being handled and asks the group for its current member.
    void ChooseMethod(NimWind* member)
    {
        methods->choice = member;
        methods->BroadcastEvent(evGroupChanged, reinterpret_cast<std::intptr_t>(member));
    }

    std::unique_ptr<TestWindow> window;
    ModemPage* page = nullptr;
    TestButton* location = nullptr;
    TestEdit* number = nullptr;
    TestEdit* prefix = nullptr;
    TestLabel* numberLabel = nullptr;
    TestLabel* hint = nullptr;
    TestDialer* dialer = nullptr;
    TestChoiceGroup* methods = nullptr;
    TestButton* modem = nullptr;
    TestButton* email = nullptr;
};

TEST_F(ModemPageTest, LocationChoiceSwitchesBetweenTollFreeAndDirectNumbers)
{
    ChooseLocation(0);
    EXPECT_TRUE(number->isHidden());
    EXPECT_TRUE(numberLabel->isHidden());
    EXPECT_EQ(number->GetText(), kTollFree);

    ChooseLocation(1);
    EXPECT_FALSE(number->isHidden());
    EXPECT_FALSE(numberLabel->isHidden());
    EXPECT_EQ(number->GetText(), kDirect);

    // Going back to index 0 proves that the page hides the edit again and replaces the direct
    // number.
    ChooseLocation(0);
    EXPECT_TRUE(number->isHidden());
    EXPECT_EQ(number->GetText(), kTollFree);
}

TEST_F(ModemPageTest, DialControlsFollowTheModemMethod)
{
    ChooseMethod(email);
    EXPECT_FALSE(location->isEnabled());
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_FALSE(number->isEnabled());
    EXPECT_TRUE(hint->isHidden());
    // The dialer gets one call for each group change, so the list shows both the state and the
    // number of refreshes.
    EXPECT_EQ(dialer->calls, (std::vector<bool> { false }));

    ChooseMethod(modem);
    EXPECT_TRUE(location->isEnabled());
    EXPECT_TRUE(prefix->isEnabled());
    EXPECT_TRUE(number->isEnabled());
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(dialer->calls, (std::vector<bool> { false, true }));

    // Nothing chosen yet is not the modem method.
    ChooseMethod(nullptr);
    EXPECT_FALSE(prefix->isEnabled());
}

TEST_F(ModemPageTest, ANumberThatIsADialerIsEnabledThroughIt)
{
    // The old edit has to go first: a search by tag stops at the first match and would find it
    // instead of the new dialer with the same tag.
    delete number;
    auto* numberDialer = new TestDialer(page, "_CAL");
    ChooseMethod(email);
    ChooseMethod(modem);
    EXPECT_EQ(numberDialer->calls, (std::vector<bool> { false, true }));
    EXPECT_TRUE(numberDialer->isEnabled());
}

TEST_F(ModemPageTest, WithoutTheMethodGroupOnlyTheNumberIsRefreshed)
{
    // Disabled by hand, so that a refresh which wrongly touched the prefix would be noticed.
    prefix->setEnabled(false);
    // This also destroys modem and email, so neither pointer may be used after it.
    delete methods;
    methods = nullptr;
    ChooseLocation(1);
    EXPECT_EQ(number->GetText(), kDirect);
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_TRUE(dialer->calls.empty());
}

TEST_F(ModemPageTest, WithoutALocationTheNumberIsLeftAlone)
{
    // A text that is neither of the page's two numbers, so any overwriting shows.
    number->SetText("555-0123");
    delete location;
    location = nullptr;
    page->RefreshDialControls();
    EXPECT_EQ(number->GetText(), "555-0123");
    EXPECT_FALSE(number->isHidden());
}

TEST_F(ModemPageTest, ShowingThePageRefreshesItFirst)
{
    location->SetValue(1);
    // No event is broadcast here; the page has to read both choices for itself when it is shown.
    methods->choice = email;
    // Hiding does not refresh: the edit is still empty afterwards, although location 1 is already
    // set.
    page->Show(false);
    EXPECT_EQ(number->GetText(), "");
    EXPECT_TRUE(page->Show(true));
    EXPECT_EQ(number->GetText(), kDirect);
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_FALSE(page->isHidden());
}

TEST(ModemPageEvents, ChoicesAndGroupChangesStopAtThePageOthersPassOn)
{
    std::vector<Event> log;
    // Built without the fixture because the events that get past the page must land in a logging
    // window.
    auto window = std::make_unique<EventLog>(log, "window");
    auto* page = MakeElement<ModemPage>("-MOD 0 0 640 460 0 Modem\n", window.get());
    auto* button = new BareControl(page, "-NXT");

    button->BroadcastEvent(evChoiceMade, 1);
    button->BroadcastEvent(evGroupChanged, 0);
    EXPECT_TRUE(log.empty());
    // An event the page does not handle reaches the window with the button still as its source.
    button->BroadcastEvent(2001, 0);
    EXPECT_EQ(log, (std::vector<Event> { { "window", button, 2001, 0 } }));
}

} // namespace
