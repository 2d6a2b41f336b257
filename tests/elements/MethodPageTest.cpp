/*
 * Drives a method page by setting the value of its "-RMT" control and then either broadcasting the
 * button's command or calling UpdateMethodFromControl directly. The results are read in three
 * places: the method code, the event that reaches the logging window, and the addresses handed to
 * the shell. Tests that compare the log clear it just before the broadcast, so that only that
 * broadcast's events count.
 */
#include "elements/MethodPage.h"

#include "ElementFixtures.h"
#include "platform/Shell.h"
#include "script/NimStrStream.h"
#include "support/TestPlatform.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace elementtest;

/// A method page under a logging window element, with a "-RMT" control and a button that
/// sends 822; what the shell was asked to open is recorded instead of opened.
class MethodPageTest : public ::testing::Test {
protected:
    testsupport::RecordingShell m_shell;

    void SetUp() override
    {
        // The handler captures the fixture and writes to opened, so it must not be called after
        // the fixture is gone.
        m_shell.Set([this](const QString& what, const QStringList&) {
            opened.push_back(what.toStdString());
            return true;
        });
        window = std::make_unique<EventLog>(log, "window");
        // The window owns the page and the page owns both controls, so the raw pointers below are
        // not deleted by the fixture.
        page = MakeElement<MethodPage>("-MTH 0 0 640 460 0 Choose a method\n", window.get());
        choice = new BareControl(page, "-RMT");
        button = new BareControl(page, "-REG");
    }

    void AddSixSites()
    {
        // Six is one more than the page keeps, which lets a test see the limit of five.
        for (int i = 1; i <= 6; ++i)
            page->AddWebAddress("https://register.example.com/" + std::to_string(i));
    }

    std::string MethodCode() const
    {
        std::string code;
        static_cast<void>(page->GetMethodCode(&code)); // the code, not the number, is read here
        return code;
    }

    // Declared before window, which writes to it: members are destroyed in reverse order, so the
    // log outlives the element.
    std::vector<Event> log;
    std::vector<std::string> opened;
    std::unique_ptr<EventLog> window;
    MethodPage* page = nullptr;
    BareControl* choice = nullptr;
    BareControl* button = nullptr;
};

TEST_F(MethodPageTest, StartsWithTheWebMethodAndNoAddresses)
{
    // The page's own number for ";INT" is 4, while the control's value for the same method is 0;
    // the two numberings must not be mixed.
    EXPECT_EQ(page->GetMethodCode(), 4);
    EXPECT_EQ(MethodCode(), ";INT");
    EXPECT_EQ(page->WebAddressCount(), 0);
}

TEST_F(MethodPageTest, ModemChoiceMovesTwoPagesOnAndOpensNothing)
{
    // With addresses present, an empty opened list can only come from the modem choice, not from
    // having nothing to open.
    AddSixSites();
    choice->SetValue(2);
    log.clear();
    EXPECT_EQ(button->BroadcastEvent(MethodPage::kChooseMethodCommand, 42), 1);

    EXPECT_EQ(MethodCode(), ";MDR");
    // The window sees the page as the source, not the button, and the command's 42 is carried
    // along; the web choice sends 0 instead.
    EXPECT_EQ(log, (std::vector<Event> { { "window", page, 2005, 42 } }));
    EXPECT_TRUE(opened.empty());
}

TEST_F(MethodPageTest, WebChoiceMovesOnePageOnAndOpensOnlyTheFirstOfSixAddresses)
{
    AddSixSites();
    // The sixth address is dropped rather than replacing an older one: index 4, the last, still
    // holds the fifth.
    EXPECT_EQ(page->WebAddressCount(), 5);
    EXPECT_EQ(page->WebAddress(4), "https://register.example.com/5");
    choice->SetValue(0);
    log.clear();
    button->BroadcastEvent(MethodPage::kChooseMethodCommand, 42);

    EXPECT_EQ(MethodCode(), ";INT");
    EXPECT_EQ(log, (std::vector<Event> { { "window", page, 2001, 0 } }));
    EXPECT_EQ(opened, (std::vector<std::string> { "https://register.example.com/1" }));
}

TEST_F(MethodPageTest, WebChoiceWithoutAddressesOpensNothing)
{
    choice->SetValue(0);
    log.clear();
    button->BroadcastEvent(MethodPage::kChooseMethodCommand, 0);
    EXPECT_EQ(log, (std::vector<Event> { { "window", page, 2001, 0 } }));
    EXPECT_TRUE(opened.empty());
}

TEST_F(MethodPageTest, ChoiceValuesMapToMethodCodes)
{
    const std::vector<std::pair<int, std::string>> table
        = { { 0, ";INT" }, { 1, ";EMR" }, { 2, ";MDR" }, { 3, ";FMR" }, { 4, ";BRR" } };
    for (const auto& [value, code] : table) {
        choice->SetValue(value);
        page->UpdateMethodFromControl(true);
        EXPECT_EQ(MethodCode(), code) << "value " << value;
    }
}

TEST_F(MethodPageTest, AValueWithNoMethodOrNoApplyLeavesTheMethod)
{
    // Starting from ";EMR" instead of the initial ";INT" makes a fall back to the default show up
    // as a failure.
    choice->SetValue(1);
    page->UpdateMethodFromControl(true);
    // The mapped values run from 0 to 4, so -1 and 5 are the nearest values outside on either
    // side.
    for (int value : { -1, 5, 99 }) {
        choice->SetValue(value);
        page->UpdateMethodFromControl(true);
        EXPECT_EQ(MethodCode(), ";EMR") << "value " << value;
    }
    choice->SetValue(2);
    page->UpdateMethodFromControl(false);
    EXPECT_EQ(MethodCode(), ";EMR");

    // Deleting the control takes it out of the page's children, so the page has no value to read
    // and must keep its method.
    delete choice;
    page->UpdateMethodFromControl(true);
    EXPECT_EQ(MethodCode(), ";EMR");
}

TEST_F(MethodPageTest, GroupChangesStopAtThePageOtherEventsPassOn)
{
    log.clear();
    button->BroadcastEvent(evGroupChanged, 0);
    EXPECT_TRUE(log.empty());
    button->BroadcastEvent(2000, 3);
    EXPECT_EQ(log, (std::vector<Event> { { "window", button, 2000, 3 } }));
}

} // namespace
