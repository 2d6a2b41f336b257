/*
 * Pins down how a control turns text into a value and back, and how it announces a change. With
 * the boolean flag, the first character of a text switches the value on or off and the caption
 * stays; without the flag, the text becomes the caption and the value stays. SetValue broadcasts
 * the new number to the parent before storing it, then returns the old one, so a handler can still
 * compare the two. Values need no window, so the number tests use bare controls, while the caption
 * tests build a window.
 */
#include "elements/NimControl.h"

#include "ElementFixtures.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace elementtest;

struct BooleanCase {
    const char* text;
    bool on;
    // GoogleTest finds this through argument-dependent lookup and prints the text, not the raw
    // bytes of the struct, when a case fails.
    friend void PrintTo(const BooleanCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class BooleanValueTextTest : public ::testing::TestWithParam<BooleanCase> { };

TEST_P(BooleanValueTextTest, FirstCharacterOneOrTSwitchesOn)
{
    const BooleanCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    auto* toggle = new TestButton(window.get(), "rbtp", 1, "Personal");
    toggle->AddFlags(NimWind::kFlagBoolean);
    // Start from the other state, so a text that is ignored cannot pass.
    toggle->SetValue(c.on ? 0 : 1);

    toggle->SetValueText(c.text);
    EXPECT_EQ(toggle->GetValue(), c.on ? 1 : 0);
    // A boolean that is on reports its caption as the value text, and one that is off reports an
    // empty text; the caption itself never changes.
    EXPECT_EQ(toggle->GetValueText(), c.on ? "Personal" : "");
    EXPECT_EQ(toggle->GetText(), "Personal");
}

INSTANTIATE_TEST_SUITE_P(Cases, BooleanValueTextTest,
    ::testing::Values(BooleanCase { "T", true }, BooleanCase { "1", true },
        BooleanCase { "True", true }, BooleanCase { "12", true }, BooleanCase { "0", false },
        BooleanCase { "F", false }, BooleanCase { "", false }, BooleanCase { "t", false },
        BooleanCase { " 1", false }),
    [](const auto& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores and must be unique. The text "
        // 1" becomes Text__1_off, and the empty text becomes Text__off.
        for (char ch : std::string(info.param.text))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return "Text_" + name + (info.param.on ? "_on" : "_off");
    });

TEST(NimControlValue, WithoutTheBooleanFlagTheValueTextIsTheWindowText)
{
    auto window = std::make_unique<TestWindow>();
    auto* popup = new TestButton(window.get(), "LOCA", 1, "Choose");
    popup->SetValueText("T");
    EXPECT_EQ(popup->GetValue(), 0);
    EXPECT_EQ(popup->GetText(), "T");
    EXPECT_EQ(popup->GetValueText(), "T");
}

/// Reads the announcing control while the announcement is under way.
class ValueWatcher : public NimControl {
public:
    int HandleEvent(NimWind* source, int code, std::intptr_t param) override
    {
        if (code == evValueChanged) {
            auto* control = dynamic_cast<NimControl*>(source);
            // The parameter carries the new value while GetValue still gives the old one. A source
            // that is not a control is noted as -99, which no test here sets as a value.
            seen.push_back({ control ? control->GetValue() : -99, static_cast<int>(param) });
        }
        return 0;
    }
    struct Seen {
        int stored;
        int announced;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

TEST(NimControlValue, SetValueAnnouncesBeforeItStores)
{
    auto watcher = std::make_unique<ValueWatcher>();
    auto* toggle = new BareControl(watcher.get(), "rbtc");

    EXPECT_EQ(toggle->SetValue(1), 0);
    EXPECT_EQ(toggle->SetValue(1), 1); // announced again all the same
    EXPECT_EQ(toggle->SetValue(0), 1);

    // Starting from 0, the first call shows 0 against 1, the repeated one 1 against 1, and the
    // last 1 against 0.
    std::vector<ValueWatcher::Seen> expected = { { 0, 1 }, { 1, 1 }, { 1, 0 } };
    EXPECT_EQ(watcher->seen, expected);
    EXPECT_EQ(toggle->GetValue(), 0);
}

TEST(NimControlValue, AQuietControlStoresWithoutAnnouncing)
{
    auto watcher = std::make_unique<ValueWatcher>();
    auto* toggle = new BareControl(watcher.get(), "rbtc");
    toggle->SetQuiet(true);
    toggle->SetValue(3);
    EXPECT_TRUE(watcher->seen.empty());
    EXPECT_EQ(toggle->GetValue(), 3);
}

TEST(NimControlValue, GetValueWritesItInDecimal)
{
    BareControl control;
    control.SetValue(-42);
    std::string text;
    EXPECT_EQ(control.GetValue(&text), -42);
    EXPECT_EQ(text, "-42");
}

struct NumberCase {
    const char* text;
    std::int32_t value;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(NumberTextTest, ReadsADecimalNumberWithOptionalSign)
{
    const NumberCase& c = GetParam();
    BareControl control;
    // No case expects 77, so a text that left the value alone could not pass. The next call also
    // returns it as the previous value.
    control.SetValue(77);
    EXPECT_EQ(control.SetValueFromNumberText(c.text), 77);
    EXPECT_EQ(control.GetValue(), c.value);
}

// Reading stops at the first character that does not fit, so "-7x" gives -7 and "0x1F" gives 0. A
// text without leading digits gives 0, and 99999999999 is held at the largest 32-bit value. The
// smallest is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int before the
// minus sign applies.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextTest,
    ::testing::Values(NumberCase { "12", 12 }, NumberCase { "-7x", -7 }, NumberCase { "+3", 3 },
        NumberCase { " 5", 5 }, NumberCase { "abc", 0 }, NumberCase { "", 0 },
        NumberCase { "-", 0 }, NumberCase { "0x1F", 0 }, NumberCase { "99999999999", 2147483647 },
        NumberCase { "-2147483648", -2147483647 - 1 }));

TEST(NimControlValue, CommandAndAssociateAreKept)
{
    BareControl button;
    BareControl other;
    EXPECT_EQ(button.GetCommand(), 0);
    EXPECT_EQ(button.SetCommand(2001), 0);
    // The setter returns the command it replaces, here the 2001 stored one line earlier.
    EXPECT_EQ(button.SetCommand(2000), 2001);
    EXPECT_EQ(button.GetCommand(), 2000);
    button.SetAssociate(&other);
    EXPECT_EQ(button.GetAssociate(), &other);
}

TEST(NimControlValue, ValueOfReadsAControlOrAnotherElementsNumberText)
{
    auto window = std::make_unique<TestWindow>();
    auto* control = new BareControl(window.get());
    control->SetValue(3);
    auto* edit = new TestEdit(window.get(), "-RMT", "2");
    // The control answers with its stored value, while the edit's text "2" is read as a number.
    EXPECT_EQ(NimControl::ValueOf(*control), 3);
    EXPECT_EQ(NimControl::ValueOf(*edit), 2);
}

} // namespace
