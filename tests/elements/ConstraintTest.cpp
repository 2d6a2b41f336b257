/*
 * Checks how text constraints are defined from script lines, looked up by name, attached to
 * elements and applied to values. Definitions go into a process-wide list, so the shared fixture
 * empties it before and after each test. A table of cases covers the rules and their order
 * directly on Constraint objects, while later tests go through Define, FindConstraint and
 * AttachConstraint. A failed check is observed through the recorded message box as well as through
 * the returned false.
 */
#include "elements/Constraint.h"
#include "elements/NimRegPage.h"

#include "ElementFixtures.h"
#include "platform/MessageBox.h"
#include "script/NimStrStream.h"
#include "script/NimStringTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace elementtest;
using platform::MessageBox;

/// Every test starts with an empty constraint list and a recorder that answers the boxes.
class ConstraintFixture {
protected:
    // This fixture is no GoogleTest class itself, so that both plain and parameterised tests can
    // inherit it. Its set-up therefore lives in the constructor and destructor and not in SetUp
    // and TearDown.
    ConstraintFixture()
    {
        ClearConstraints();
        MessageBox::InstallRecorder();
        MessageBox::ClearShown();
    }
    // Runs after the members of derived fixtures are gone, so elements that point to constraints
    // are destroyed before the constraints are cleared. The string tables are cleared too, since a
    // table left behind would change the messages in later tests.
    ~ConstraintFixture()
    {
        ClearConstraints();
        ClearStringTables();
        MessageBox::RemoveRecorder();
    }

    // Reads one definition as a script would and returns the new constraint, or null if the line
    // could not be read. Tests do not delete the result, and must not use it after
    // ClearConstraints.
    static Constraint* Define(const std::string& arguments)
    {
        NimStrStream in(arguments);
        ConstraintLine line;
        return ReadConstraintLine(in, line) ? DefineConstraint(line) : nullptr;
    }
};

struct CheckCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::uint32_t flags;
    std::int32_t minimum;
    // A maximum of 0 or less stands for the default of 32767, not for an empty field.
    std::int32_t maximum;
    std::string text;
    const char* message; // none: the text passes
    const char* caption;
    // GoogleTest finds this by its name and uses it to show the case. Without it a failure would
    // print the raw bytes of the struct.
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class ConstraintCheckTest : public ConstraintFixture,
                            public ::testing::TestWithParam<CheckCase> { };

TEST_P(ConstraintCheckTest, TheFirstBrokenRuleShowsItsMessageUnderItsCaption)
{
    const CheckCase& c = GetParam();
    Constraint constraint("TEST", c.flags, c.minimum, c.maximum);

    bool passed = constraint.Check(c.text);

    const auto& shown = MessageBox::ShownBoxes();
    if (!c.message) {
        EXPECT_TRUE(passed);
        EXPECT_TRUE(shown.empty());
        return;
    }
    EXPECT_FALSE(passed);
    // Exactly one box, even where the text breaks several rules: checking ends at the first broken
    // one.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(shown[0].caption, c.caption);
    EXPECT_EQ(shown[0].buttons, MessageBox::Buttons::Ok);
}

// These built-in texts are compared in full and apply only while no string table replaces them.
constexpr const char* kFilledIn = "The selected field must be filled in";
constexpr const char* kEmail = "A valid E-Mail address is required";
constexpr const char* kNumber = "The selected field must contain a number";

// The flags are bits: 1 requires a text, 8 an e-mail address and 16 digits only. The order is
// required, minimum, maximum, e-mail, digits, and the last four cases break two or more rules to
// pin it. Limits are inclusive: with a maximum of 32, 32 characters pass and 33 fail. An address
// needs an at sign and a dot, in either order, and no space or tab. An empty text passes the
// e-mail and digit rules unless bit 1 is set.
INSTANTIATE_TEST_SUITE_P(Cases, ConstraintCheckTest,
    ::testing::Values(CheckCase { "RequiredEmpty", 1, 0, 32, "", kFilledIn, "Required" },
        CheckCase { "RequiredGiven", 1, 0, 32, "Jo", nullptr, nullptr },
        CheckCase { "OptionalEmpty", 0, 0, 45, "", nullptr, nullptr },
        CheckCase { "MinimumShort", 0, 3, 0, "ab",
            "The selected field must have a length of at least 3", "Minimum Length" },
        CheckCase { "MinimumMet", 0, 3, 0, "abc", nullptr, nullptr },
        CheckCase { "MaximumOver", 1, 0, 32, std::string(33, 'f'),
            "The selected field can only hold 32 characters", "Maximum Length" },
        CheckCase { "MaximumMet", 1, 0, 32, std::string(32, 'f'), nullptr, nullptr },
        CheckCase { "DefaultMaximumOver", 1, 0, 0, std::string(32768, 'r'),
            "The selected field can only hold 32767 characters", "Maximum Length" },
        CheckCase {
            "NegativeMaximumIsTheDefault", 0, 0, -5, std::string(32767, 'r'), nullptr, nullptr },
        CheckCase { "EmailAddress", 8, 0, 64, "jo@example.com", nullptr, nullptr },
        CheckCase { "EmailDotBeforeAt", 8, 0, 64, "jo.smith@example", nullptr, nullptr },
        CheckCase { "EmailWithSpace", 8, 0, 64, "jo @example.com", kEmail, "Required" },
        CheckCase { "EmailWithTab", 8, 0, 64, "jo@exam\tple.com", kEmail, "Required" },
        CheckCase { "EmailWithoutAt", 8, 0, 64, "jo.example.com", kEmail, "Required" },
        CheckCase { "EmailWithoutDot", 8, 0, 64, "jo@example", kEmail, "Required" },
        CheckCase { "EmailEmpty", 8, 0, 64, "", nullptr, nullptr },
        CheckCase { "EmailEmptyButRequired", 9, 0, 64, "", kFilledIn, "Required" },
        CheckCase { "DigitsWithLeadingZeros", 16, 0, 20, "007", nullptr, nullptr },
        CheckCase { "DigitsWithLetter", 16, 0, 20, "12a4", kNumber, "Required" },
        CheckCase { "DigitsWithMinus", 16, 0, 20, "-12", kNumber, "Required" },
        CheckCase { "DigitsEmpty", 16, 0, 20, "", nullptr, nullptr },
        CheckCase { "RequiredComesFirst", 1 | 8 | 16, 3, 0, "", kFilledIn, "Required" },
        CheckCase { "MinimumBeforeDigits", 16, 3, 0, "a",
            "The selected field must have a length of at least 3", "Minimum Length" },
        CheckCase { "MaximumBeforeEmail", 8, 0, 5, "abcdefg",
            "The selected field can only hold 5 characters", "Maximum Length" },
        CheckCase { "EmailBeforeDigits", 8 | 16, 0, 64, "12345", kEmail, "Required" }),
    [](const auto& info) { return std::string(info.param.name); });

class ConstraintTest : public ConstraintFixture, public ::testing::Test { };

TEST_F(ConstraintTest, TheScriptsStringTableReplacesTextsButIsNeverAFormat)
{
    auto table = std::make_unique<NimStringTable>(
        FieldTag(std::string_view("CNST")), FieldTag(std::string_view("ENGL")));
    // Entry 6 replaces the maximum message, entry 5 its caption and entry 1 the required message.
    // Only the first %ld receives the limit and %% becomes one percent sign. The other specifiers
    // must come out as plain text, because script text handed to a printf-style function would
    // read arguments that do not exist.
    table->Add(6, "Nur %ld Zeichen (%s %n %x, 100%%)");
    table->Add(5, "Zu lang");
    table->Add(1, "Pflichtfeld %ld");
    StringTableMgr::Instance().Append(std::move(table));
    Constraint constraint("FNAM", Constraint::kFlagRequired, 0, 32);

    EXPECT_FALSE(constraint.Check(std::string(33, 'x')));
    EXPECT_FALSE(constraint.Check(""));

    const auto& shown = MessageBox::ShownBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Nur 32 Zeichen (%s %n %x, 100%)");
    EXPECT_EQ(shown[0].caption, "Zu lang");
    // The required message has no number to insert, so its %ld stays as written. Its caption has
    // no entry in the table and keeps the built-in text.
    EXPECT_EQ(shown[1].text, "Pflichtfeld %ld");
    EXPECT_EQ(shown[1].caption, "Required");
}

TEST_F(ConstraintTest, AnElementValidatesTheFirst99CharactersOfItsValue)
{
    auto window = std::make_unique<TestWindow>();
    // The value is 120 characters long and the limit is 100. Validation looks at 99 of them, so
    // the maximum is not exceeded and no box appears.
    auto* edit = new TestEdit(window.get(), "ADD1", std::string(120, 'a'));
    edit->SetConstraint(Define("ADD1 1 0 100"));

    EXPECT_TRUE(edit->Validate());
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());

    edit->SetValueText("");
    EXPECT_FALSE(edit->Validate());
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(MessageBox::ShownBoxes()[0].text, kFilledIn);
}

struct DefineCase {
    const char* arguments;
    std::uint32_t flags;
    std::int32_t minimum;
    std::int32_t maximum;
};

TEST_F(ConstraintTest, DefineConstraintReadsNameFlagsMinimumAndMaximum)
{
    // The numbers follow C notation: 0x10 is 16 and 010 is octal, so 8. Tabs, line breaks and
    // repeated spaces all separate fields, and words after the maximum are ignored. Maximums of 0
    // and -4 are both stored as 32767.
    for (DefineCase c :
        { DefineCase { "FNAM 1 0 32", 1, 0, 32 }, DefineCase { "REQD 1 0 0", 1, 0, 32767 },
            DefineCase { "PHON\n0x10\t2  -4 rest", 16, 2, 32767 },
            DefineCase { "ZIPC 0 010 18", 0, 8, 18 } }) {
        SCOPED_TRACE(c.arguments);
        // Invalidates the constraint of the previous round, which is not used again.
        ClearConstraints();
        Constraint* constraint = Define(c.arguments);
        ASSERT_NE(constraint, nullptr);
        // The names in these cases are exactly four characters long.
        std::string name(c.arguments, 4);
        EXPECT_EQ(constraint->GetName(), name);
        EXPECT_EQ(constraint->GetFlags(), c.flags);
        EXPECT_EQ(constraint->GetMinimum(), c.minimum);
        EXPECT_EQ(constraint->GetMaximum(), c.maximum);
        EXPECT_EQ(FindConstraint(name), constraint);
    }
}

TEST_F(ConstraintTest, FindConstraintTakesTheFirstExactName)
{
    Constraint* first = Define("FNAM 1 0 32");
    Constraint* second = Define("FNAM 0 0 10");
    Constraint* last = Define("LNAM 1 0 32");
    // A repeated name makes a second constraint and does not change the first, yet the lookup
    // keeps answering with the first.
    ASSERT_NE(first, second);

    EXPECT_EQ(FindConstraint("FNAM"), first);
    EXPECT_EQ(FindConstraint("LNAM"), last);
    // Case counts, and neither a shortened nor a lengthened name matches.
    EXPECT_EQ(FindConstraint("fnam"), nullptr);
    EXPECT_EQ(FindConstraint("FNA"), nullptr);
    EXPECT_EQ(FindConstraint("FNAMX"), nullptr);
    EXPECT_EQ(FindConstraint(""), nullptr);
}

TEST_F(ConstraintTest, NothingIsDefinedWithoutAName)
{
    EXPECT_EQ(Define(""), nullptr);
    EXPECT_EQ(Define(" \n\t"), nullptr);
    // A stored constraint with an empty name would be found here.
    EXPECT_EQ(FindConstraint(""), nullptr);
}

TEST_F(ConstraintTest, ClearConstraintsForgetsEveryConstraint)
{
    Define("FNAM 1 0 32");
    Define("LNAM 1 0 32");
    ClearConstraints();
    EXPECT_EQ(FindConstraint("FNAM"), nullptr);
    EXPECT_EQ(FindConstraint("LNAM"), nullptr);

    // Since the first of equal names wins, a surviving old FNAM would be returned in place of this
    // one. The maximum of 5 instead of 32 confirms it.
    Constraint* again = Define("FNAM 0 0 5");
    EXPECT_EQ(FindConstraint("FNAM"), again);
    EXPECT_EQ(again->GetMaximum(), 5);
}

/// A window with a personal page and a company page that both have FNAM.
class AttachConstraintTest : public ConstraintFixture, public ::testing::Test {
protected:
    AttachConstraintTest()
    {
        window = std::make_unique<TestWindow>();
        // The personal page is made before the company page, and the tests rely on it being the
        // earlier one.
        personal = Page("-P1 0 0 640 460 0 Personal");
        company = Page("-P2 0 0 640 460 0 Company");
        personalName = new TestEdit(personal, "FNAM");
        personalLast = new TestEdit(personal, "LNAM");
        companyName = new TestEdit(company, "FNAM");
        companyComp = new TestEdit(company, "COMP");
        fnam = Define("FNAM 1 0 32");
        comp = Define("COMP 1 0 40");
    }

    NimRegPage* Page(const std::string& arguments)
    {
        return MakeElement<NimRegPage>(arguments, window.get());
    }

    static FieldTag Tag(std::string_view text) { return FieldTag(text); }

    // Parent of both pages and, through them, of the edits. The plain pointers below own nothing
    // and end with it.
    std::unique_ptr<TestWindow> window;
    NimRegPage* personal = nullptr;
    NimRegPage* company = nullptr;
    TestEdit* personalName = nullptr;
    TestEdit* personalLast = nullptr;
    TestEdit* companyName = nullptr;
    TestEdit* companyComp = nullptr;
    Constraint* fnam = nullptr;
    Constraint* comp = nullptr;
};

TEST_F(AttachConstraintTest, ALaterPageAlsoReachesTheSameTagOnAnEarlierPage)
{
    // The company page is the current one, but the edit with the same tag on the personal page
    // receives the constraint too.
    EXPECT_TRUE(AttachConstraint(window.get(), company, Tag("FNAM"), "FNAM"));
    EXPECT_EQ(personalName->GetConstraint(), fnam);
    EXPECT_EQ(companyName->GetConstraint(), fnam);

    EXPECT_TRUE(AttachConstraint(window.get(), company, Tag("COMP"), "COMP"));
    EXPECT_EQ(companyComp->GetConstraint(), comp);
    EXPECT_EQ(personalLast->GetConstraint(), nullptr);
}

TEST_F(AttachConstraintTest, TheWindowSearchFindsATagThatIsNotOnTheCurrentPage)
{
    // The constraint's name need not equal the tag: LNAM is given the constraint called FNAM.
    EXPECT_TRUE(AttachConstraint(window.get(), company, Tag("LNAM"), "FNAM"));
    EXPECT_EQ(personalLast->GetConstraint(), fnam);
    // Without a current page the search of the window alone must find the element.
    EXPECT_TRUE(AttachConstraint(window.get(), nullptr, Tag("COMP"), "COMP"));
    EXPECT_EQ(companyComp->GetConstraint(), comp);
}

TEST_F(AttachConstraintTest, AnUnknownNameOrTagChangesNothingAndTheLastGivenStays)
{
    ASSERT_TRUE(AttachConstraint(window.get(), company, Tag("COMP"), "COMP"));

    EXPECT_FALSE(AttachConstraint(window.get(), company, Tag("COMP"), "NOPE"));
    EXPECT_FALSE(AttachConstraint(window.get(), company, Tag("COMP"), "comp"));
    EXPECT_EQ(companyComp->GetConstraint(), comp);
    // True although no element has this tag: the result tells whether the constraint's name is
    // known, not whether anything was attached.
    EXPECT_TRUE(AttachConstraint(window.get(), company, Tag("ZIPC"), "FNAM"));
    EXPECT_EQ(personalName->GetConstraint(), nullptr);
    EXPECT_EQ(companyComp->GetConstraint(), comp);

    // Attaching again replaces the earlier constraint, so an element has one at a time.
    EXPECT_TRUE(AttachConstraint(window.get(), company, Tag("COMP"), "FNAM"));
    EXPECT_EQ(companyComp->GetConstraint(), fnam);
}

} // namespace
