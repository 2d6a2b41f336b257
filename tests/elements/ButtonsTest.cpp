/*
 * Sends simulated mouse and key input to button elements and checks what comes of it: the events
 * logged by the window, the value and value text, and the colours painted. The window-based
 * fixtures start from a fresh, active window holding one page, and the tests build their elements
 * on that page, mostly from script lines. A command or value change goes from the element by way
 * of the page to RecordingWindow, whose log the tests compare whole or filter by event code. Since
 * that log keeps growing within a test, later counts include earlier steps unless it is cleared.
 * The script-line cases at the end need no window and check just the parsing.
 */
#include "elements/CHoverButton.h"
#include "elements/NimClearButton.h"
#include "elements/NimPushButton.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"

#include "ButtonFixtures.h"
#include "ElementFixtures.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace buttontest;
using elementtest::TestEdit;

// Must equal the command field of the line that HoverButtonTest::SetUp builds its button from, or
// the event checks there find nothing.
constexpr int kQuitCommand = 812;

// The point is in the widget's own coordinates, which is what the QTest mouse calls expect. A 66
// by 46 button gives (32, 22) and an 11 by 11 toggle gives (5, 5).
QPoint Centre(QWidget& widget)
{
    return widget.rect().center();
}

// ---------------------------------------------------------------------------------------
// Hover buttons

class HoverButtonTest : public ButtonPageTest {
protected:
    void SetUp() override
    {
        // Has to run first, because it creates the window and the page that the next lines use.
        ButtonPageTest::SetUp();
        // The pointer may still stand where an earlier test left it.
        QTest::mouseMove(page, Away());
        // Made after the pointer has been moved away, so each test starts with the button not
        // hovered.
        hover = Make<CHoverButton>("-LBT 552 273 66 46  3000 812 TEST", page);
    }

    /// A point of the page well away from the button.
    QPoint Away() const { return { 100, 100 }; }

    CHoverButton* hover = nullptr;
};

TEST_F(HoverButtonTest, ReadsItsLineAndIsATabStop)
{
    // The line holds the tag, left, top, width, height, control ID, command and, last, the word
    // that serves as both text and bitmap name.
    EXPECT_EQ(hover->GetTag(), FieldTag(std::string_view("-LBT")));
    // The line gives a size but NimRect holds edges: 552 + 66 = 618 and 273 + 46 = 319.
    EXPECT_EQ(hover->GetBounds(), (NimRect { 552, 273, 618, 319 }));
    EXPECT_EQ(hover->GetControlID(), 3000);
    EXPECT_EQ(hover->GetCommand(), kQuitCommand);
    EXPECT_EQ(hover->GetText(), "TEST");
    EXPECT_EQ(hover->GetValueText(), "TEST");
    EXPECT_EQ(hover->BitmapWord(), "TEST");
    // Masked rather than compared, because a focus policy that includes Tab may carry other bits
    // too.
    EXPECT_TRUE(hover->focusPolicy() & Qt::TabFocus);
}

TEST_F(HoverButtonTest, ShowsThePressedImageExactlyWhileThePointerIsOverIt)
{
    // One pixel near the corner tells the two pictures apart: red is the normal image, blue the
    // pressed one.
    EXPECT_EQ(ShownColor(*hover, { 2, 2 }), kRed);

    QTest::mouseMove(hover, Centre(*hover));
    EXPECT_TRUE(hover->IsHovering());
    EXPECT_EQ(ShownColor(*hover, { 2, 2 }), kBlue);

    // Still inside the button but away from its centre at (32, 22), so this is a real movement
    // within it, and the pressed image must stay.
    QTest::mouseMove(hover, { 5, 5 });
    EXPECT_EQ(ShownColor(*hover, { 2, 2 }), kBlue);

    QTest::mouseMove(page, Away());
    EXPECT_FALSE(hover->IsHovering());
    EXPECT_EQ(ShownColor(*hover, { 2, 2 }), kRed);

    // Taken away from under the pointer, as a page change by the keyboard does.
    QTest::mouseMove(hover, Centre(*hover));
    // No mouse movement follows, so the button has to drop its hover state on being hidden rather
    // than wait for the pointer to leave.
    page->hide();
    EXPECT_FALSE(hover->IsHovering());
    EXPECT_FALSE(hover->isDown());
    // Entering, leaving and hiding change the look alone and must not send the command.
    EXPECT_TRUE(window->events.empty());
}

TEST_F(HoverButtonTest, AReleaseOverItSendsTheCommandOnceToThePageAndOn)
{
    QTest::mouseMove(hover, Centre(*hover));
    QTest::mouseClick(hover, Qt::LeftButton, {}, Centre(*hover));

    // Asserted, not just expected, because the next line indexes the first entry and an empty log
    // would make that invalid.
    ASSERT_EQ(window->events.size(), 1u);
    EXPECT_EQ(window->events[0], (Event { hover, kQuitCommand, 0 }));
    // The release ends the pressed look; the next movement over it lights it again.
    EXPECT_EQ(ShownColor(*hover, { 2, 2 }), kRed);
    // A different point from the centre that was clicked, so that the button sees a movement.
    QTest::mouseMove(hover, { 10, 10 });
    EXPECT_EQ(ShownColor(*hover, { 2, 2 }), kBlue);
}

TEST_F(HoverButtonTest, APressReleasedOutsideSendsNothing)
{
    // Relative to the button, so it lies at (532, 253) on the page: off the button but still
    // inside the window.
    const QPoint outside(-20, -20);

    // Dragged out and released there.
    QTest::mouseMove(hover, Centre(*hover));
    QTest::mousePress(hover, Qt::LeftButton, {}, Centre(*hover));
    QTest::mouseMove(hover, outside);
    // The button must come up as soon as the pointer leaves it, while the mouse button is still
    // held.
    EXPECT_FALSE(hover->isDown());
    QTest::mouseRelease(hover, Qt::LeftButton, {}, outside);
    // Released outside without a movement reported in between.
    QTest::mouseMove(hover, Centre(*hover));
    QTest::mousePress(hover, Qt::LeftButton, {}, Centre(*hover));
    // No move event has told the button that the pointer left, so it must judge by the position of
    // the release itself.
    QTest::mouseRelease(hover, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(window->events.empty());

    // Dragged out and back in before the release: the pointer is over it again.
    QTest::mousePress(hover, Qt::LeftButton, {}, Centre(*hover));
    QTest::mouseMove(hover, outside);
    QTest::mouseMove(hover, Centre(*hover));
    QTest::mouseRelease(hover, Qt::LeftButton, {}, Centre(*hover));
    // The two sequences above sent nothing, so the single command comes from this last release.
    EXPECT_EQ(window->Of(kQuitCommand).size(), 1u);
}

TEST_F(HoverButtonTest, SpaceAndEnterSendTheCommandOnceEach)
{
    hover->setFocus();
    QTest::keyClick(hover, Qt::Key_Space);
    EXPECT_EQ(window->Of(kQuitCommand).size(), 1u);
    QTest::keyClick(hover, Qt::Key_Return);
    QTest::keyClick(hover, Qt::Key_Enter, Qt::KeypadModifier);
    // The count runs on from the Space above: 1 + Return + keypad Enter = 3.
    EXPECT_EQ(window->Of(kQuitCommand).size(), 3u);
    // A modified Enter is no activation.
    QTest::keyClick(hover, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window->Of(kQuitCommand).size(), 3u);
}

TEST_F(HoverButtonTest, WithoutItsPicturesItDrawsNothingAndStillWorks)
{
    // With the page filled in a known green, a button that paints nothing lets that colour
    // through.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    page->setPalette(palette);
    auto* bare = Make<CHoverButton>("-NXT 10 10 40 20 3001 2001 NONE", page);

    // Hovering first asks for the pressed image, so the check covers a missing picture in that
    // state as well.
    QTest::mouseMove(bare, Centre(*bare));
    // The page is grabbed rather than the button, so what lies beneath the button is included. The
    // button starts at (10, 10), which makes this page point (12, 12), and green 128 is 0x80 in
    // the middle byte.
    EXPECT_EQ(ShownColor(*page, bare->geometry().topLeft() + QPoint(2, 2)), 0x008000u);
    QTest::mouseClick(bare, Qt::LeftButton, {}, Centre(*bare));
    EXPECT_EQ(window->events, (std::vector<Event> { { bare, 2001, 0 } }));
}

// ---------------------------------------------------------------------------------------
// Toggle buttons

class ToggleButtonTest : public ButtonPageTest {
protected:
    // A toggle line has a flags field after the command and then a bitmap word before the caption:
    // in "3031 0 512 YEL R" the command is 0, the flags are 512 and the caption is R.
    PimToggleButton* MakeToggle(const std::string& line)
    {
        return Make<PimToggleButton>(line, page);
    }

    // Picks the announced values of one element in the order they arrived, so that other elements
    // on the page cannot disturb the count.
    std::vector<std::intptr_t> ValueChanges(NimWind* source) const
    {
        std::vector<std::intptr_t> params;
        for (const Event& e : window->Of(evValueChanged)) {
            if (e.source == source)
                params.push_back(e.param);
        }
        return params;
    }
};

TEST_F(ToggleButtonTest, ReadsPlainIntegersAndLeavesThePreviousRectangleAlone)
{
    // For a hover button a signed number is an offset from the previous rectangle, so "+0 +0 +0
    // +0" repeats it. With a toggle made between the two, the second hover button matches the
    // first one only if the toggle did not store its own rectangle as the previous one.
    auto* before = Make<CHoverButton>("-HB1 10 20 30 40 1 0 TEST", page);
    auto* toggle = MakeToggle("NOFY -41 +414 +11 11 3031 0 512 YEL  R  \r\n");
    auto* after = Make<CHoverButton>("-HB2 +0 +0 +0 +0 2 0 TEST", page);

    // Signs are read as part of plain numbers here: +414 is 414, and the right edge is -41 + 11 =
    // -30.
    EXPECT_EQ(toggle->GetBounds(), (NimRect { -41, 414, -30, 425 }));
    EXPECT_EQ(after->GetBounds(), before->GetBounds());
    EXPECT_EQ(toggle->GetTag(), FieldTag(std::string_view("NOFY")));
    EXPECT_EQ(toggle->GetControlID(), 3031);
    // The boolean flag must be set along with the 512 from the line.
    EXPECT_EQ(toggle->GetFlags(), 512u | NimWind::kFlagBoolean);
    // The extra blanks before the caption and the blanks and line end after it are cut off.
    EXPECT_EQ(toggle->GetText(), "R");
    EXPECT_TRUE(toggle->focusPolicy() & Qt::TabFocus);
}

TEST_F(ToggleButtonTest, AClickSwitchesItAndAnnouncesTheValueTwice)
{
    auto* toggle = MakeToggle("NOFY 41 414 11 11 3031 0 512 YEL R");
    EXPECT_EQ(toggle->GetValueText(), "");
    EXPECT_EQ(ShownColor(*toggle, { 1, 1 }), kGrey);

    QTest::mouseClick(toggle, Qt::LeftButton, {}, Centre(*toggle));
    EXPECT_EQ(toggle->GetValue(), 1);
    EXPECT_EQ(toggle->GetValueText(), "R");
    EXPECT_EQ(ShownColor(*toggle, { 1, 1 }), kYellow);
    // A click that switches the toggle is announced twice, both times with the new value.
    EXPECT_EQ(ValueChanges(toggle), (std::vector<std::intptr_t> { 1, 1 }));

    QTest::mouseClick(toggle, Qt::LeftButton, {}, Centre(*toggle));
    EXPECT_EQ(toggle->GetValue(), 0);
    EXPECT_EQ(toggle->GetValueText(), "");
    EXPECT_EQ(ShownColor(*toggle, { 1, 1 }), kGrey);
    // The whole history so far: two announcements of 1 from the first click, then two of 0 from
    // the second.
    EXPECT_EQ(ValueChanges(toggle), (std::vector<std::intptr_t> { 1, 1, 0, 0 }));
    // Toggles keep their command and send none.
    EXPECT_TRUE(window->Of(0).empty());
}

TEST_F(ToggleButtonTest, WithFlagOneAClickSwitchesItOnButNeverOff)
{
    auto* toggle = MakeToggle("rbtp 10 10 11 11 3040 0 1 YEL Personal");
    QTest::mouseClick(toggle, Qt::LeftButton, {}, Centre(*toggle));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, Centre(*toggle));

    EXPECT_EQ(toggle->GetValue(), 1);
    EXPECT_EQ(toggle->GetValueText(), "Personal");
    EXPECT_EQ(ShownColor(*toggle, { 1, 1 }), kYellow);
    // The second click only announces the value it keeps.
    EXPECT_EQ(ValueChanges(toggle), (std::vector<std::intptr_t> { 1, 1, 1 }));
}

TEST_F(ToggleButtonTest, AReleaseOutsideAnnouncesTheUnchangedValueOnce)
{
    auto* toggle = MakeToggle("NOFY 41 414 11 11 3031 0 0 YEL R");
    QTest::mousePress(toggle, Qt::LeftButton, {}, Centre(*toggle));
    // The point (30, 30) is outside the 11 by 11 toggle, so the value stays 0. The release is
    // still announced, but once, where a click that switches gives two announcements.
    QTest::mouseRelease(toggle, Qt::LeftButton, {}, { 30, 30 });

    EXPECT_EQ(toggle->GetValue(), 0);
    EXPECT_EQ(ValueChanges(toggle), (std::vector<std::intptr_t> { 0 }));
}

TEST_F(ToggleButtonTest, KeepsTheFocusAndSpaceOrEnterSwitchItAsAClickDoes)
{
    auto* toggle = MakeToggle("NOFY 41 414 11 11 3031 0 0 YEL R");
    auto* once = MakeToggle("rbtp 60 414 11 11 3032 0 1 YEL P");
    toggle->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    // Taking the focus must not make the toggle ask for it to be passed on.
    EXPECT_TRUE(window->Of(evFocusNext).empty());

    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(toggle->GetValueText(), "R");
    EXPECT_EQ(ShownColor(*toggle, { 1, 1 }), kYellow);
    QTest::keyClick(toggle, Qt::Key_Return);
    EXPECT_EQ(toggle->GetValueText(), "");
    // Flag 1: on, never off.
    once->setFocus();
    QTest::keyClick(once, Qt::Key_Space);
    QTest::keyClick(once, Qt::Key_Space);
    EXPECT_EQ(once->GetValue(), 1);
}

// GoogleTest finds PrintTo through the type and uses it in failure messages. The quotes make the
// empty text and the trailing blank of "Mr. " visible.
struct ToggleTextCase {
    const char* text;
    bool on;
    friend void PrintTo(const ToggleTextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ToggleValueTextTest : public ToggleButtonTest,
                            public ::testing::WithParamInterface<ToggleTextCase> { };

// On for what it records when on (its caption), and for "1" or "T" first.
TEST_P(ToggleValueTextTest, ItsOwnValueOrOneOrTFirstSwitchesItOn)
{
    const ToggleTextCase& c = GetParam();
    auto* toggle = MakeToggle("SALU 10 10 11 11 3050 0 0 YEL Mr.");
    // Starts from the opposite of the expected value, so a SetValueText that did nothing would
    // fail: "T" starts at 0 and must end at 1, "F" starts at 1 and must end at 0.
    toggle->SetValue(c.on ? 0 : 1);

    toggle->SetValueText(c.text);
    EXPECT_EQ(toggle->GetValue(), c.on ? 1 : 0);
    EXPECT_EQ(ShownColor(*toggle, { 1, 1 }), c.on ? kYellow : kGrey);
}

// "True" is on because of its first letter. The caption "Mr." has to match exactly: a missing dot,
// a trailing blank or a small m leaves the toggle off.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleValueTextTest,
    ::testing::Values(ToggleTextCase { "T", true }, ToggleTextCase { "1", true },
        ToggleTextCase { "True", true }, ToggleTextCase { "0", false },
        ToggleTextCase { "F", false }, ToggleTextCase { "", false }, ToggleTextCase { "Mr.", true },
        ToggleTextCase { "Mr", false }, ToggleTextCase { "Mr. ", false },
        ToggleTextCase { "mr.", false }));

// What a standalone toggle records comes back as on after Back and Continue.
TEST_F(ToggleButtonTest, ARecordedValueRefillsAsOn)
{
    // "R" and "Yes" begin with neither 1 nor T, so they can come back on only by matching the
    // caption; "1" satisfies both rules.
    for (const char* caption : { "R", "Yes", "1" }) {
        SCOPED_TRACE(caption);
        auto* toggle = MakeToggle(std::string("NOFY 41 414 11 11 3031 0 512 YEL ") + caption);
        toggle->SetValue(1);
        const std::string recorded = toggle->GetValueText();
        EXPECT_EQ(recorded, caption);
        // Switched off first, so that the value 1 checked below can come only from the recorded
        // text.
        toggle->SetValue(0);
        toggle->SetValueText(recorded);
        EXPECT_EQ(toggle->GetValue(), 1);
        EXPECT_EQ(toggle->GetValueText(), caption);
        toggle->SetValueText("");
        EXPECT_EQ(toggle->GetValue(), 0);
    }
}

// ---------------------------------------------------------------------------------------
// State buttons

class StateButtonTest : public ButtonPageTest { };

struct StateCase {
    // Also becomes the suffix of the test name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Passed on to the NimStateButton constructor: the tests use 1 for a check box and 2 for a
    // radio button.
    int kind;
    // Kept as text and pasted into the script line, so that the parser meets both the decimal "2"
    // and the hexadecimal "0x2".
    const char* flags;
    const char* caption;
    const char* label;
    const char* recordedOn;
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class StateValueTest : public ButtonPageTest, public ::testing::WithParamInterface<StateCase> { };

TEST_P(StateValueTest, ShowsTheLabelAndRecordsOneOrTheValueWhileChecked)
{
    const StateCase& c = GetParam();
    auto* button = Make<NimStateButton>(
        std::string("NEWS 10 10 300 20 3100 0 ") + c.flags + " " + c.caption, page, c.kind);

    EXPECT_EQ(button->GetText(), c.label);
    EXPECT_EQ(button->GetValueText(), "");
    QTest::mouseClick(button, Qt::LeftButton, {}, Centre(*button));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->GetValue(), 1);
    EXPECT_EQ(button->GetValueText(), c.recordedOn);
    // One event per switch, unlike PimToggleButton, which announces a switching click twice.
    EXPECT_EQ(window->Of(evValueChanged), (std::vector<Event> { { button, evValueChanged, 1 } }));
}

// The part before ^ is the label. With flag 2 the part after it is recorded, so "Send me news^YES"
// records YES, but "1" when the flags are 0. Without a ^, flag 2 records the caption itself, its
// trailing blanks removed.
INSTANTIATE_TEST_SUITE_P(Cases, StateValueTest,
    ::testing::Values(StateCase { "SplitPlain", 1, "0", "Send me news^YES", "Send me news", "1" },
        StateCase { "SplitBoolean", 1, "2", "Send me news^YES", "Send me news", "YES" },
        StateCase { "CaptionBoolean", 1, "0x2", "Send me news  ", "Send me news", "Send me news" },
        StateCase { "RadioSplitBoolean", 2, "2", "Mister^MR", "Mister", "MR" },
        StateCase { "RadioPlain", 2, "0", "Mister", "Mister", "1" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateButtonTest, ACheckBoxClickedTwiceIsOffAndTheKeyboardSwitchesItToo)
{
    auto* box = Make<NimStateButton>("NEWS 10 10 300 20 3100 0 0 News", page, 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, Centre(*box));
    QTest::mouseClick(box, Qt::LeftButton, {}, Centre(*box));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->GetValueText(), "");

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->GetValue(), 1);
    EXPECT_EQ(box->GetValueText(), "1");
    std::vector<std::intptr_t> params;
    for (const Event& e : window->Of(evValueChanged))
        params.push_back(e.param);
    // The first click gives 1, the second 0 and the Space key 1. No filter by source is needed, as
    // the box is the only element on the page.
    EXPECT_EQ(params, (std::vector<std::intptr_t> { 1, 0, 1 }));
}

struct StateTextCase {
    const char* text;
    bool on;
    friend void PrintTo(const StateTextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class StateValueTextTest : public ButtonPageTest,
                           public ::testing::WithParamInterface<StateTextCase> { };

// A looser rule than the toggle's: the first character decides, so "F" switches the button on
// while "01" leaves it off, and empty text counts as off.
TEST_P(StateValueTextTest, AnyTextButZeroFirstSwitchesItOn)
{
    const StateTextCase& c = GetParam();
    for (int kind : { 1, 2 }) {
        auto* button = Make<NimStateButton>("NEWS 10 10 300 20 3100 0 0 News", page, kind);
        button->SetValue(c.on ? 0 : 1);
        button->SetValueText(c.text);
        EXPECT_EQ(button->GetValue(), c.on ? 1 : 0) << "kind " << kind;
        EXPECT_EQ(button->isChecked(), c.on) << "kind " << kind;
        // Takes the button off the page, so that the next kind is tested there alone.
        delete button;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateValueTextTest,
    ::testing::Values(StateTextCase { "1", true }, StateTextCase { "T", true },
        StateTextCase { "F", true }, StateTextCase { "YES", true }, StateTextCase { "0", false },
        StateTextCase { "01", false }, StateTextCase { "", false }));

TEST_F(StateButtonTest, RadioButtonsOnOnePageSetByTheProgramDoNotUncheckEachOther)
{
    auto* one = Make<NimStateButton>("RAD1 10 10 100 20 1 0 0 One", page, 2);
    auto* two = Make<NimStateButton>("RAD2 10 40 100 20 2 0 0 Two", page, 2);
    // Values set by the program, as when a page is refilled, must stand as given, even if that
    // leaves two radio buttons on.
    one->SetValue(1);
    two->SetValue(1);
    EXPECT_TRUE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
    // The click below needs this button off to begin with, so that it has something to switch on.
    one->SetValue(0);
    EXPECT_FALSE(one->isChecked());

    // A click does, and the value of the one unchecked follows.
    QTest::mouseClick(one, Qt::LeftButton, {}, Centre(*one));
    EXPECT_TRUE(one->isChecked());
    EXPECT_FALSE(two->isChecked());
    // The button that lost its check must also stop reporting a value, or the page would record
    // two choices.
    EXPECT_EQ(two->GetValueText(), "");
}

TEST_F(StateButtonTest, TabOnARadioButtonAnnouncesTheFocusMoveAndACheckBoxJustMoves)
{
    // Qt's Tab order follows the order of creation, so the focus runs first, radio, box, last. The
    // checks below depend on that order.
    auto* first = new TestEdit(page, "FNAM");
    // SetBounds takes edges, not a size: this edit is 90 wide and 20 high.
    first->SetBounds({ 10, 10, 100, 30 });
    auto* radio = Make<NimStateButton>("RAD1 10 40 100 20 1 0 0 One", page, 2);
    auto* box = Make<NimStateButton>("NEWS 10 70 100 20 2 0 0 News", page, 1);
    auto* last = new TestEdit(page, "LNAM");
    last->SetBounds({ 10, 100, 100, 120 });

    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Tab);
    EXPECT_EQ(window->events, (std::vector<Event> { { radio, evFocusNext, 0 } }));
    // Nobody on the page takes the event, so the focus moves as Tab moves it.
    EXPECT_EQ(Focused(), box);

    // Set again before each key, because the key press before it has moved the focus away.
    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Tab, Qt::ShiftModifier);
    radio->setFocus();
    // Shift+Tab can arrive either as Tab with Shift or as Backtab, and both must announce a move
    // backwards.
    QTest::keyClick(radio, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->Of(evFocusPrevious),
        (std::vector<Event> { { radio, evFocusPrevious, 0 }, { radio, evFocusPrevious, 0 } }));
    EXPECT_EQ(Focused(), first);

    // Emptied so that the check below sees only what the check box sends.
    window->events.clear();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(window->events.empty());
    EXPECT_EQ(Focused(), last);
}

TEST_F(StateButtonTest, AStateButtonCaptionIsDrawnOverThePagePicture)
{
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    page->setPalette(palette);
    // The box covers the page from x = 10 to 310, so the point probed below, (290, 15), lies
    // inside it.
    auto* box = Make<NimStateButton>("NEWS 10 10 300 40 3100 0 0 News", page, 1);

    // Right of the short caption nothing of the button's own is drawn.
    EXPECT_EQ(ShownColor(*page, box->geometry().topLeft() + QPoint(280, 5)), 0x008000u);
}

/// The first row of the button that holds ink of its caption, right of the check mark.
int FirstCaptionRow(QWidget& button)
{
    QImage image = button.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 40; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                return y;
        }
    }
    // Means that no dark pixel was found. Callers must rule this out before comparing rows.
    return -1;
}

TEST_F(StateButtonTest, StyleLetterTPutsTheCaptionAtTheTop)
{
    // Both buttons have the same size and text, so the style letters alone account for a
    // difference in the caption's row.
    auto* centred = Make<NimStateButton>("NEWS 10 10 300 90 1 0 0 Wide caption text", page, 1);
    auto* top = Make<NimStateButton>("NEWT 10 110 300 90 2 0 0 Wide caption text", page, 1);
    centred->SetStyleLetters('L', 'C');
    top->SetStyleLetters('L', 'T');

    int centredRow = FirstCaptionRow(*centred);
    int topRow = FirstCaptionRow(*top);
    // A result of -1 would pass the "less than 15" check below, so blank captions are ruled out
    // first.
    ASSERT_GE(centredRow, 0);
    ASSERT_GE(topRow, 0);
    EXPECT_LT(topRow, 15);
    // The button is 90 high, so a centred line sits around row 45 and its ink starts below row 30.
    EXPECT_GT(centredRow, 30);
}

// ---------------------------------------------------------------------------------------
// Push buttons

class PushButtonTest : public ButtonPageTest {
protected:
    NimPushButton* MakePush(const std::string& line) { return Make<NimPushButton>(line, page); }
};

struct CaptionCase {
    const char* name;
    // A std::string, because the long case is built at run time from 120 letters.
    std::string caption;
    std::string shown;
    friend void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }
};

class PushCaptionTest : public PushButtonTest,
                        public ::testing::WithParamInterface<CaptionCase> { };

TEST_P(PushCaptionTest, TheCaptionIsCutTrimmedAndUnescaped)
{
    const CaptionCase& c = GetParam();
    auto* button = MakePush("-PB1 10 10 80 24 3200 2001 0 " + c.caption);
    EXPECT_EQ(button->GetText(), c.shown);
}

// The doubled backslashes put the escape itself into the script line. Each takes exactly two hex
// digits, so \x41B is the letter A followed by a plain B. Of 120 letters the first 98 are kept.
INSTANTIATE_TEST_SUITE_P(Cases, PushCaptionTest,
    ::testing::Values(CaptionCase { "Plain", "Next  \r", "Next" },
        CaptionCase { "Escaped", "Caf\\xE9 \\x41B", "Caf\xE9 AB" },
        CaptionCase { "Long", std::string(120, 'W'), std::string(98, 'W') },
        CaptionCase { "Empty", "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PushButtonTest, AClickSendsTheCommandOnceAndAPressReleasedOutsideNothing)
{
    auto* button = MakePush("-PB1 10 10 80 24 3200 2001 0 Next");
    EXPECT_EQ(button->GetBounds(), (NimRect { 10, 10, 90, 34 }));
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);

    QTest::mouseClick(button, Qt::LeftButton, {}, Centre(*button));
    EXPECT_EQ(window->events, (std::vector<Event> { { button, 2001, 0 } }));

    QTest::mousePress(button, Qt::LeftButton, {}, Centre(*button));
    QTest::mouseMove(button, { 200, 200 });
    QTest::mouseRelease(button, Qt::LeftButton, {}, { 200, 200 });
    QTest::mouseClick(button, Qt::RightButton, {}, Centre(*button));
    // Still the one event from the first click: neither the release outside nor the right button
    // adds another.
    EXPECT_EQ(window->events.size(), 1u);
}

TEST_F(PushButtonTest, WithoutACommandItIsDisabled)
{
    // The first 0 after the ID 3200 is the command, the second the flags. A button with no command
    // to send cannot be pressed at all.
    auto* button = MakePush("-PB1 10 10 80 24 3200 0 0 Nothing");
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, Centre(*button));
    EXPECT_TRUE(window->events.empty());
}

TEST_F(PushButtonTest, TheKeyboardActivatesItAndEnterPressesTheDefaultButton)
{
    auto* edit = new TestEdit(page, "FNAM");
    edit->SetBounds({ 10, 50, 200, 70 });
    auto* other = MakePush("-PB1 10 10 80 24 3200 2000 0 Back");
    // The 8 in the flags field is what sets kFlagDefaultButton, checked on the next line.
    auto* next = MakePush("-PB2 100 10 80 24 3201 2001 8 Next");
    EXPECT_TRUE(next->GetFlags() & NimWind::kFlagDefaultButton);
    page->MakeDefaultButton(next);

    other->setFocus();
    // Space goes to the button that has the focus, even though the page has another one as its
    // default.
    QTest::keyClick(other, Qt::Key_Space);
    EXPECT_EQ(window->events, (std::vector<Event> { { other, 2000, 0 } }));

    window->events.clear();
    edit->setFocus();
    // The edit has the focus, so the page must pass Enter on to its default button, which sends
    // its own command.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(window->events, (std::vector<Event> { { next, 2001, 0 } }));
}

/// A button made as another kind that takes the push-button arguments, as a popup does.
class OtherKindButton : public NimPushButton {
public:
    // The kind goes to the base constructor and the script line is read afterwards in the body, so
    // a subclass can choose its kind and still share the argument reading.
    OtherKindButton(const ElementLine& line, NimWind* parent)
        : NimPushButton(parent, kPlainNoTabStop)
    {
        TakeArguments(line);
    }
    int clicks = 0;

protected:
    // Counts the click in place of the base handling, so the command never goes out. That is why
    // the test finds the window's log empty although the button holds command 5.
    void Clicked() override { ++clicks; }
};

TEST_F(PushButtonTest, ASubclassTakesThePushButtonArgumentsAndMayTakeTheClick)
{
    auto* button
        = new OtherKindButton(LineOf(Keyword::Popup, "-POP 10 10 80 24 3300 5 0 Month"), page);
    EXPECT_EQ(button->GetTag(), FieldTag(std::string_view("-POP")));
    EXPECT_EQ(button->GetCommand(), 5);
    EXPECT_EQ(button->GetText(), "Month");
    EXPECT_EQ(button->ButtonKind(), NimPushButton::kPlainNoTabStop);
    // The kind given in the constructor must keep the button out of the Tab order, even after the
    // arguments are read.
    EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus);

    QTest::mouseClick(button, Qt::LeftButton, {}, Centre(*button));
    EXPECT_EQ(button->clicks, 1);
    EXPECT_TRUE(window->events.empty());
}

// ---------------------------------------------------------------------------------------
// Clear buttons

class ClearButtonTest : public ButtonPageTest { };

TEST_F(ClearButtonTest, AClearButtonSendsItsCommandOnAReleaseOverItAndShowsNothing)
{
    auto* area = Make<NimClearButton>("-CB1 20 20 100 50 3400 2001 0 Next page", page);
    EXPECT_EQ(area->GetBounds(), (NimRect { 20, 20, 120, 70 }));
    // The caption "Next page" must not turn up as a value.
    EXPECT_EQ(area->GetValueText(), "");
    // The keyboard reaches it too.
    EXPECT_EQ(area->focusPolicy(), Qt::StrongFocus);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Space);
    EXPECT_EQ(window->events, (std::vector<Event> { { area, 2001, 0 } }));
    // Cleared so that the mouse steps below are counted apart from the Space key.
    window->events.clear();

    QTest::mouseClick(area, Qt::LeftButton, {}, Centre(*area));
    QTest::mousePress(area, Qt::LeftButton, {}, Centre(*area));
    QTest::mouseRelease(area, Qt::LeftButton, {}, { 300, 300 });
    QTest::mouseClick(area, Qt::RightButton, {}, Centre(*area));
    // Of the three mouse actions only the plain left click counts; the release at (300, 300) is
    // outside the 100 by 50 area, and the right button is ignored.
    EXPECT_EQ(window->events, (std::vector<Event> { { area, 2001, 0 } }));
}

// ---------------------------------------------------------------------------------------
// Script lines

struct LineCase {
    const char* name;
    // Tells the reader which fields to expect: a toggle line has a bitmap word before its caption,
    // the others here do not.
    Keyword keyword;
    const char* line;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonLineTest : public ::testing::TestWithParam<LineCase> { };

// When the caption is missing, a reader that skips blanks across the line end would take the
// following line as the caption. The text must come back empty and the script must go on at that
// line.
TEST_P(ButtonLineTest, AnEmptyCaptionLeavesTheNextLineToTheScript)
{
    // Receives the word the script yields after the element has been read, so ">NEXT" shows that
    // nothing of the second line was used up.
    std::string next;
    ElementLine line
        = LineOf(GetParam().keyword, std::string(GetParam().line) + "\n>NEXT 1\n", &next);
    EXPECT_EQ(line.text, "");
    EXPECT_EQ(next, ">NEXT");
}

// The lines differ in what stands between the last field and the line end: blanks, a carriage
// return, nothing, or a blank and a tab.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonLineTest,
    ::testing::Values(LineCase { "Clear", Keyword::ClearButton, "-CB1 1 1 5 5 1 2 0   " },
        LineCase { "Push", Keyword::PushButton, "-PB1 1 1 5 5 1 2 0\r" },
        LineCase { "Toggle", Keyword::ToggleButton, "-TG1 1 1 5 5 1 0 0 YEL" },
        LineCase { "CheckBox", Keyword::CheckBox, "NEWS 1 1 5 5 1 0 0 \t" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
