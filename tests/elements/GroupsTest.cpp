/*
 * Checks the three kinds of group through their members: one that holds a single choice, one that
 * joins the captions of all members that are on, and one that records nothing. Each test makes a
 * group on the page, adds members to it and closes it with EndGroup, then clicks, refills or moves
 * the focus and reads back the group's text and the events that reached the window. The focus
 * tests add a text edit above the groups, and some a second one below, to see where Tab enters and
 * leaves.
 */
#include "elements/ChoiceGroup.h"
#include "elements/NimBasicGroup.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimMultiGroup.h"
#include "elements/NimPushButton.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"
#include "elements/ThinBorder.h"

#include "ButtonFixtures.h"
#include "ElementFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace buttontest;
using elementtest::LineOf;
using elementtest::TestEdit;

QPoint Centre(QWidget& widget)
{
    return widget.rect().center();
}

void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, Centre(*widget));
}

class GroupsTest : public ButtonPageTest {
protected:
    /// The personal-or-company group of the shipped scripts, closed by ENDGROUP.
    void MakeFounders()
    {
        founders = Make<NimGroupWindow>("FNDS 98 368 300 80 3329 257 rest of line", page);
        personal = Make<PimToggleButton>("rbtp 5 5 11 11 3330 0 1 YEL Personal", founders);
        company = Make<PimToggleButton>("rbtc 5 25 11 11 3331 0 1 YEL Company", founders);
        // The end has to follow the last member: a group closed while empty gets no choice, even
        // when its flags ask for one.
        founders->EndGroup();
    }

    /// The salutation group: nothing chosen at first, and a click can switch a choice off.
    void MakeSalutation()
    {
        // The flags are 0 here against 257 for the founders, so closing the group leaves it
        // without a choice.
        salutation = Make<NimGroupWindow>("SALU 10 10 200 30 3340 0", page);
        mister = Make<PimToggleButton>("rbmr 5 5 11 11 3341 0 0 YEL Mr.", salutation);
        missus = Make<PimToggleButton>("rbms 50 5 11 11 3342 0 0 YEL Ms.", salutation);
        salutation->EndGroup();
    }

    // Reads the window's log, so it counts only the changes of choice that were passed all the way
    // up.
    std::vector<Event> GroupChanges() const { return window->Of(evGroupChanged); }

    NimGroupWindow* founders = nullptr;
    PimToggleButton* personal = nullptr;
    PimToggleButton* company = nullptr;
    NimGroupWindow* salutation = nullptr;
    PimToggleButton* mister = nullptr;
    PimToggleButton* missus = nullptr;
};

TEST_F(GroupsTest, AFlag257GroupStartsOnItsFirstMemberAndFollowsClicks)
{
    MakeFounders();
    EXPECT_EQ(founders->GetTag(), FieldTag(std::string_view("FNDS")));
    EXPECT_EQ(founders->GetFlags(), 257u);
    EXPECT_EQ(founders->GetControlID(), 3329);
    // Members sit relative to the group.
    EXPECT_EQ(company->mapTo(page, QPoint(0, 0)), QPoint(103, 393));

    EXPECT_EQ(personal->GetValue(), 1);
    EXPECT_EQ(founders->GetValueText(), "Personal");
    EXPECT_EQ(static_cast<ChoiceGroup*>(founders)->CurrentChoice(), personal);
    // The parameter carries the chosen member as a NimWind pointer. The cast to that base must
    // come before the one to an integer, because with several bases its address may differ from
    // the button's own.
    EXPECT_EQ(GroupChanges(),
        (std::vector<Event> { { founders, evGroupChanged,
            reinterpret_cast<std::intptr_t>(static_cast<NimWind*>(personal)) } }));

    window->events.clear();
    Click(company);
    EXPECT_EQ(personal->GetValue(), 0);
    EXPECT_EQ(company->GetValue(), 1);
    EXPECT_EQ(founders->GetValueText(), "Company");
    EXPECT_EQ(founders->CurrentChoice(), company);
    EXPECT_EQ(GroupChanges(),
        (std::vector<Event> { { founders, evGroupChanged,
            reinterpret_cast<std::intptr_t>(static_cast<NimWind*>(company)) } }));
    // The members' own value changes stay inside the group.
    EXPECT_TRUE(window->Of(evValueChanged).empty());

    // Clicking the chosen one leaves it on and changes nothing.
    window->events.clear();
    Click(company);
    EXPECT_EQ(company->GetValue(), 1);
    EXPECT_EQ(founders->GetValueText(), "Company");
    EXPECT_TRUE(window->events.empty());
}

// The text depends on the choice being on, while the choice itself outlasts being switched off;
// the two must not be treated as one state.
TEST_F(GroupsTest, TheSalutationGroupStartsEmptyAndItsChoiceCanBeSwitchedOff)
{
    MakeSalutation();
    EXPECT_EQ(salutation->CurrentChoice(), nullptr);
    EXPECT_EQ(salutation->GetValueText(), "");

    Click(mister);
    EXPECT_EQ(salutation->GetValueText(), "Mr.");
    Click(mister);
    EXPECT_EQ(mister->GetValue(), 0);
    EXPECT_EQ(salutation->GetValueText(), "");
    // Still the choice, though off: switching it on again is no change of choice.
    EXPECT_EQ(salutation->CurrentChoice(), mister);
    Click(mister);
    // The log was not cleared, so this one event is from the first click; the clicks that switched
    // the same member off and on added none.
    EXPECT_EQ(GroupChanges().size(), 1u);

    Click(missus);
    EXPECT_EQ(mister->GetValue(), 0);
    EXPECT_EQ(salutation->GetValueText(), "Ms.");
    EXPECT_EQ(GroupChanges().size(), 2u);
}

TEST_F(GroupsTest, RefillingByCaptionChoosesThatMemberAndAnUnknownTextChangesNothing)
{
    MakeFounders();
    window->events.clear();

    founders->SetValueText("Company");
    EXPECT_EQ(company->GetValue(), 1);
    EXPECT_EQ(personal->GetValue(), 0);
    EXPECT_EQ(founders->CurrentChoice(), company);
    // A refill by the program announces the new choice just as a click does.
    EXPECT_EQ(GroupChanges().size(), 1u);

    // The caption has to match whole and in the same case: "Comp" is only its beginning and
    // "company" differs in one letter. Even the empty text leaves the choice alone.
    for (const char* text : { "Nobody", "", "Comp", "company" }) {
        founders->SetValueText(text);
        EXPECT_EQ(company->GetValue(), 1) << text;
        EXPECT_EQ(personal->GetValue(), 0) << text;
        EXPECT_EQ(founders->GetValueText(), "Company") << text;
    }
    EXPECT_EQ(GroupChanges().size(), 1u);
}

TEST_F(GroupsTest, RadioButtonsOfDifferentGroupsNeverUncheckEachOther)
{
    auto* first = Make<NimGroupWindow>("GRP1 10 10 300 60 1 257", page);
    // The part after '^' is what the group records, so this member shows "Mister" and gives "MR".
    auto* mr = Make<NimStateButton>("rmr_ 5 5 120 20 2 0 2 Mister^MR", first, 2);
    auto* ms = Make<NimStateButton>("rms_ 5 30 120 20 3 0 2 Miss^MS", first, 2);
    first->EndGroup();
    auto* second = Make<NimGroupWindow>("GRP2 10 100 300 60 4 0", page);
    auto* yes = Make<NimStateButton>("ryes 5 5 120 20 5 0 0 Yes", second, 2);
    second->EndGroup();

    // Flag value 257 has already chosen the first radio button, which gives the second group
    // something to uncheck by mistake.
    EXPECT_TRUE(mr->isChecked());
    Click(yes);
    EXPECT_TRUE(mr->isChecked());
    EXPECT_TRUE(yes->isChecked());
    EXPECT_EQ(first->GetValueText(), "MR");
    // This member has no '^' part, and the group's text is the button's value, "1", not its
    // caption "Yes".
    EXPECT_EQ(second->GetValueText(), "1");

    Click(ms);
    EXPECT_FALSE(mr->isChecked());
    EXPECT_EQ(mr->GetValue(), 0);
    EXPECT_EQ(first->CurrentChoice(), ms);
    EXPECT_EQ(first->GetValueText(), "MS");
    EXPECT_TRUE(yes->isChecked());

    // A radio button recording the value after '^' is refilled by that value too.
    first->SetValueText("MR");
    EXPECT_TRUE(mr->isChecked());
    EXPECT_FALSE(ms->isChecked());
    // The caption without its '^' part still finds the member, so both "Miss" and "MS" style texts
    // can refill the group.
    first->SetValueText("Miss");
    EXPECT_EQ(first->CurrentChoice(), ms);
}

TEST_F(GroupsTest, AMultiGroupRecordsTheMembersThatAreOnAndRefillsThemInTheOrderGiven)
{
    auto* letters = Make<NimMultiGroup>("LETR 10 10 200 30 3350 0", page);
    auto* a = Make<PimToggleButton>("tgla 5 5 11 11 1 0 0 YEL A", letters);
    auto* b = Make<PimToggleButton>("tglb 25 5 11 11 2 0 0 YEL B", letters);
    auto* c = Make<PimToggleButton>("tglc 45 5 11 11 3 0 0 YEL C", letters);
    letters->EndGroup();
    EXPECT_EQ(letters->GetValueText(), "");

    Click(a);
    Click(c);
    EXPECT_EQ(letters->GetValueText(), "AC");
    // The limit leaves one place unused here too, so 2 cuts "AC" to "A".
    EXPECT_EQ(letters->GetValueText(2), "A");

    // Sets up the opposite of the refill to come: both named members are off and the one it does
    // not name is on.
    a->SetValue(0);
    c->SetValue(0);
    b->SetValue(1);
    // The preparation above sent value changes of its own, which would spoil the order checked
    // below.
    window->events.clear();
    letters->SetValueText("CA");
    EXPECT_EQ(a->GetValue(), 1);
    // A refill only switches members on; one that the text does not name keeps its state, so old
    // choices are not cleared.
    EXPECT_EQ(b->GetValue(), 1);
    EXPECT_EQ(c->GetValue(), 1);
    std::vector<NimWind*> switched;
    for (const Event& e : window->Of(evValueChanged))
        switched.push_back(e.source);
    // The text is worked through from its front, so "CA" switches C before A although A was made
    // first.
    EXPECT_EQ(switched, (std::vector<NimWind*> { c, a }));

    // A text that begins with no member's caption switches nothing.
    a->SetValue(0);
    // The X matches no member and ends the refill there, so the A behind it is never reached.
    letters->SetValueText("XA");
    letters->SetValueText("");
    EXPECT_EQ(a->GetValue(), 0);
}

TEST_F(GroupsTest, AMultiGroupHasAThinBorderUnlessFlag2000)
{
    auto* framed = Make<NimMultiGroup>("MG01 10 10 50 50 1 0", page);
    auto* bare = Make<NimMultiGroup>("MG02 70 10 50 50 2 0x2000", page);
    EXPECT_TRUE(elements::HasThinBorder(*framed));
    EXPECT_FALSE(elements::HasThinBorder(*bare));
    // The corner pixel must have the text colour if a border is drawn; the mask drops the alpha
    // byte and leaves red, green and blue.
    EXPECT_EQ(ShownColor(*framed, { 0, 0 }),
        framed->palette().color(QPalette::WindowText).rgb() & 0xFFFFFFu);
}

TEST_F(GroupsTest, ABasicGroupRecordsNothingIgnoresRefillsAndPassesCommandsOn)
{
    auto* group = Make<NimBasicGroup>("BGRP 10 10 300 100 3360 0", page);
    auto* button = Make<NimPushButton>("-PB1 5 5 80 24 3361 2001 0 Next", group);
    auto* toggle = Make<PimToggleButton>("tgla 5 50 11 11 1 0 0 YEL A", group);
    group->EndGroup();
    // One member is on, so the empty text below comes from the group itself and not from a lack of
    // anything to record.
    toggle->SetValue(1);

    EXPECT_EQ(group->GetValueText(), "");
    group->SetValueText("A");
    EXPECT_EQ(group->GetValueText(), "");
    EXPECT_EQ(toggle->GetValue(), 1);

    window->events.clear();
    Click(button);
    // The command code 2001 comes from the button's line, and the button stays the source: the
    // group neither replaces it nor adds an event.
    EXPECT_EQ(window->events, (std::vector<Event> { { button, 2001, 0 } }));
}

// Flags may be written in hexadecimal, and the words after them belong to no argument. They must
// still be consumed, or the next word read would be "whatever" instead of ">NEXT".
TEST_F(GroupsTest, TheScriptLineIsReadToItsEnd)
{
    std::string next;
    ElementLine line
        = LineOf(Keyword::Group, "GRP1 10 20 30 40 7 0x101 whatever follows\n>NEXT", &next);
    auto* group = new NimGroupWindow(line, page);
    EXPECT_EQ(group->GetBounds(), (NimRect { 10, 20, 40, 60 }));
    EXPECT_EQ(group->GetFlags(), 0x101u);
    EXPECT_EQ(next, ">NEXT");
}

TEST_F(GroupsTest, AChosenMemberDestroyedOnItsOwnLeavesTheGroupWithoutAChoice)
{
    MakeFounders();
    // The group has to forget a member that goes before it does. The choice becomes empty instead
    // of moving to the other member, and the later refill must search only those that are left.
    delete personal;
    EXPECT_EQ(founders->CurrentChoice(), nullptr);
    EXPECT_EQ(founders->GetValueText(), "");
    founders->SetValueText("Company");
    EXPECT_EQ(founders->GetValueText(), "Company");
}

// The flag asks for the first member at the end of the group, and with no members there is none to
// choose.
TEST_F(GroupsTest, AnEmptyFlag1GroupDoesNothingAtItsEnd)
{
    auto* group = Make<NimGroupWindow>("EMPT 10 10 50 50 1 1", page);
    group->EndGroup();
    EXPECT_EQ(group->CurrentChoice(), nullptr);
    EXPECT_EQ(group->GetValueText(), "");
}

// ---------------------------------------------------------------------------------------
// Keyboard focus

class GroupFocusTest : public GroupsTest {
protected:
    void SetUp() override
    {
        // The base comes first, as it provides the page the edit is placed on.
        GroupsTest::SetUp();
        // Above every group, so that it comes before them in reading order.
        before = new TestEdit(page, "FNAM");
        // The bounds are edges, not sizes: the edit ends at 8, above the topmost group at 10.
        before->SetBounds({ 320, 0, 500, 8 });
    }

    // Its top at 450 lies just below the founders group, which ends at 368 + 80 = 448, so it
    // follows every group in reading order.
    TestEdit* MakeEditAfter()
    {
        auto* after = new TestEdit(page, "LNAM");
        after->SetBounds({ 10, 450, 200, 459 });
        return after;
    }

    TestEdit* before = nullptr;
};

// Arrow keys move focus and choice together and wrap at both ends, while Tab and Shift+Tab treat
// the whole group as a single stop at its chosen member.
TEST_F(GroupFocusTest, AGroupOfToggleButtonsIsOneTabStopWhoseArrowsMoveTheChoice)
{
    MakeFounders();
    NimGroupWindow* group = founders;
    TestEdit* after = MakeEditAfter();

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(Focused(), personal);
    QTest::keyClick(personal, Qt::Key_Down);
    EXPECT_EQ(Focused(), company);
    EXPECT_EQ(group->GetValueText(), "Company");
    EXPECT_EQ(personal->GetValue(), 0);
    QTest::keyClick(company, Qt::Key_Down); // round the group
    EXPECT_EQ(Focused(), personal);
    EXPECT_EQ(group->GetValueText(), "Personal");
    // Up from the first member wraps to the last one.
    QTest::keyClick(personal, Qt::Key_Up);
    EXPECT_EQ(group->GetValueText(), "Company");

    QTest::keyClick(company, Qt::Key_Tab);
    EXPECT_EQ(Focused(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), company);
    // Going back from the second member must skip the first and leave the group at once.
    QTest::keyClick(company, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), before);
}

TEST_F(GroupFocusTest, TabStopsOnTheChosenRadioButtonAndLeavesTheGroupFromIt)
{
    auto* group = Make<NimGroupWindow>("GRP1 10 10 300 80 1 0", page);
    auto* one = Make<NimStateButton>("rone 5 5 120 20 2 0 0 One", group, 2);
    auto* two = Make<NimStateButton>("rtwo 5 30 120 20 3 0 0 Two", group, 2);
    group->EndGroup();
    TestEdit* after = MakeEditAfter();

    // Without a choice the group hands the focus to its first member.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(Focused(), one);
    // The second button is passed over: within the group Tab does not step from member to member.
    QTest::keyClick(one, Qt::Key_Tab);
    EXPECT_EQ(Focused(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), one);
    QTest::keyClick(one, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), before);

    // The same walk is repeated with the second member chosen, so a group that simply used its
    // first member would now fail in both directions.
    Click(two);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(Focused(), two);
    QTest::keyClick(two, Qt::Key_Tab);
    EXPECT_EQ(Focused(), after);

    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), two);
    QTest::keyClick(two, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), before);
    // Tab inside the group is the group's: nothing reaches the page.
    EXPECT_TRUE(window->Of(evFocusNext).empty());
    EXPECT_TRUE(window->Of(evFocusPrevious).empty());
    EXPECT_FALSE(one->isChecked());
}

TEST_F(GroupFocusTest, GroupsOfToggleButtonsAloneOnAPageDoNotPassTheFocusRoundForever)
{
    // With the edit hidden, no text field is left to take the focus, so the groups could only hand
    // it to each other.
    before->hide();
    MakeFounders();
    MakeSalutation();
    // Gives this group a choice as well, so that both have a member to pass the focus to.
    salutation->SetValueText("Mr.");

    // The main check is that this call returns at all; which group ends up with the focus is left
    // open, so either group or its chosen member will do.
    founders->setFocus(Qt::TabFocusReason);
    QWidget* focused = Focused();
    EXPECT_TRUE(
        focused == founders || focused == salutation || focused == personal || focused == mister);
}

} // namespace
