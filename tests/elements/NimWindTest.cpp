/*
 * Exercises the common element behaviour on small trees built by hand: events climbing to the top,
 * destruction from either the element or the Qt side, searches, value texts, and operations on
 * widgets. A tree's root is held by a unique_ptr and the elements below it are made with plain
 * new, because a parent destroys its children. Elements based on BareControl have no widget, while
 * labels, edits, buttons and windows do. The last group of tests runs the widget operations on
 * elements without one to show which parts of the behaviour depend on it.
 */
#include "elements/NimWind.h"

#include "ElementFixtures.h"
#include "elements/Constraint.h"
#include "script/NimFont.h"
#include "script/NimStrStream.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace elementtest;

FieldTag Tag(std::string_view text)
{
    return FieldTag(text);
}

// ---- Event path ----

TEST(NimWindEvents, EventsClimbToTheTopWithTheirSourceThenReachListeners)
{
    std::vector<Event> log;
    // The 5 is the answer this root gives to an event; it should come back unchanged as the result
    // of the broadcast.
    auto root = std::make_unique<EventLog>(log, "root", nullptr, 5);
    auto* page = new EventLog(log, "page", root.get());
    auto* leaf = new BareControl(page);
    EventLog listener(log, "listener");
    leaf->AddListener(&listener);

    EXPECT_EQ(leaf->BroadcastEvent(1234, 7), 5);

    // The source stays the leaf at every level, and the leaf's listener is told only after the
    // climb has finished.
    std::vector<Event> expected = {
        { "page", leaf, 1234, 7 },
        { "root", leaf, 1234, 7 },
        { "listener", leaf, 1234, 7 },
    };
    EXPECT_EQ(log, expected);
}

TEST(NimWindEvents, TheTopOfTheTreeAnswersZero)
{
    BareControl alone;
    // With no parent to hand the event to, the climb ends here with 0.
    EXPECT_EQ(alone.HandleEvent(&alone, 2001, 0), 0);
}

TEST(NimWindEvents, AQuietElementBroadcastsNothing)
{
    std::vector<Event> log;
    auto root = std::make_unique<EventLog>(log, "root", nullptr, 5);
    auto* leaf = new BareControl(root.get());
    EventLog listener(log, "listener");
    leaf->AddListener(&listener);

    leaf->SetQuiet(true);
    // Quiet suppresses the climb and the listeners alike, so the result is 0 and not the root's 5.
    EXPECT_EQ(leaf->BroadcastEvent(1001, 1), 0);
    EXPECT_TRUE(log.empty());

    // Quiet stops broadcasts only; an event handed on from below still climbs.
    root->SetQuiet(true);
    leaf->SetQuiet(false);
    leaf->BroadcastEvent(1001, 1);
    // The two entries are the quiet root, which still handles the event, and the leaf's listener.
    EXPECT_EQ(log.size(), 2u);
}

// ---- Destruction ----

std::vector<std::string> g_destroyLog;

/// Notes, as it dies, what its parent looks like: whether quiet and how many children it has.
class DyingChild : public BareControl {
public:
    DyingChild(NimWind* parent, std::string name)
        : BareControl(parent)
        , m_name(std::move(name))
    {
    }
    ~DyingChild() override
    {
        // There is no null check, so this class may only be used under a parent. The parent can
        // still be asked here because it destroys its children while its own element part is
        // alive.
        NimWind* parent = GetParent();
        g_destroyLog.push_back(m_name + " quiet=" + (parent->IsQuiet() ? "1" : "0")
            + " siblings=" + std::to_string(parent->CountChildren()));
        // Anything the parent tries to announce now must go nowhere.
        parent->BroadcastEvent(4321, 0);
    }

private:
    std::string m_name;
};

TEST(NimWindLifecycle, DestructionSilencesThenDestroysChildrenFirstInOrder)
{
    // The list is global and keeps entries between runs, so it must be emptied before anything
    // dies.
    g_destroyLog.clear();
    std::vector<Event> log;
    auto root = std::make_unique<EventLog>(log, "root");
    EventLog listener(log, "listener");
    auto* middle = new BareControl(root.get());
    // The listener would catch a broadcast made by middle while its children are dying.
    middle->AddListener(&listener);
    auto* first = new DyingChild(middle, "first");
    new DyingChild(first, "grandchild");
    new DyingChild(middle, "second");
    ASSERT_EQ(root->CountChildren(), 1);

    // Middle falls silent, then destroys first, whose own destructor text is logged before its
    // grandchild goes, and then second.
    delete middle;

    // A class's own destructor runs before its NimWind part destroys the children.
    std::vector<std::string> expected = {
        "first quiet=1 siblings=2",
        "grandchild quiet=1 siblings=1",
        "second quiet=1 siblings=1",
    };
    // A dying child is still in its parent's list: first counts itself and second, giving 2. The
    // grandchild is alone under first, giving 1, and second is by then alone under middle, giving
    // 1.
    EXPECT_EQ(g_destroyLog, expected);
    // Both middle and first were asked to broadcast by their dying children; an empty log shows
    // that each was already quiet.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root->CountChildren(), 0);
}

TEST(NimWindLifecycle, ChildWidgetsGoWithTheirElementAndLeaveTheListFirst)
{
    auto window = std::make_unique<TestWindow>();
    auto* page = new TestLabel(window.get(), "-PG1");
    auto* edit = new TestEdit(page, "FNAM");
    auto* button = new TestButton(page, "-NXT", 2);
    // The widget tree mirrors the element tree here, so Qt could also delete the edit; the element
    // side must get there first.
    ASSERT_EQ(edit->parentWidget(), page);

    // Children left in the page's list when each child's widget part went.
    std::vector<int> leftInList;
    // Qt emits destroyed from the QObject destructor, after the more derived parts of the child
    // have run theirs. By then the child must have left the page's list.
    for (QObject* o : { static_cast<QObject*>(edit), static_cast<QObject*>(button) }) {
        QObject::connect(o, &QObject::destroyed,
            [&leftInList, page] { leftInList.push_back(page->CountChildren()); });
    }
    delete page;
    // The edit goes first and leaves the button, so 1 is noted; then the button goes and leaves 0.
    EXPECT_EQ(leftInList, (std::vector<int> { 1, 0 }));
    EXPECT_EQ(window->CountChildren(), 0);
    EXPECT_TRUE(window->findChildren<QWidget*>().isEmpty());
}

TEST(NimWindLifecycle, AnElementDeletedByItsQtParentLeavesItsElementParent)
{
    auto root = std::make_unique<BareControl>();
    auto* holder = new QWidget;
    // The root has no widget, so the edit has no Qt parent until it is given the holder.
    auto* edit = new TestEdit(root.get(), "FNAM");
    edit->setParent(holder);
    // Changing the Qt parent does not touch the element tree: the edit is still the root's child.
    ASSERT_EQ(root->CountChildren(), 1);
    // Qt deletes the edit here, and the edit's destructor has to take it out of the root's list.
    // Otherwise the root would later destroy it a second time.
    delete holder;
    EXPECT_EQ(root->CountChildren(), 0);
}

// ---- Searches ----

TEST(NimWindSearch, FindByTagTakesTheFirstMatchDepthFirst)
{
    auto page = std::make_unique<BareControl>(nullptr, "-PG1");
    auto* group = new BareControl(page.get(), "FNDS");
    // Lies one level deeper than the other "SALU", but its group comes first among the page's
    // children, so depth-first order reaches it earlier.
    auto* deep = new BareControl(group, "SALU");
    auto* shallow = new BareControl(page.get(), "SALU");
    // Same letters in lower case: tags are compared with regard to case.
    auto* other = new BareControl(page.get(), "salu");

    EXPECT_EQ(page->FindByTag(Tag("SALU")), deep);
    EXPECT_EQ(page->FindByTag(Tag("salu")), other);
    // A search includes the element it starts from.
    EXPECT_EQ(page->FindByTag(Tag("-PG1")), page.get());
    // A tag that is only the beginning of another does not match it.
    EXPECT_EQ(page->FindByTag(Tag("SAL")), nullptr);
    EXPECT_EQ(page->FindByTag(Tag("LNAM")), nullptr);
    EXPECT_EQ(group->FindByTag(Tag("FNDS")), group);

    // With the first match gone, the same search moves on to the next one.
    delete deep;
    EXPECT_EQ(page->FindByTag(Tag("SALU")), shallow);
}

TEST(NimWindSearch, FindByTextMatchesWholeWindowTextsOnly)
{
    auto window = std::make_unique<TestWindow>();
    auto* group = new TestLabel(window.get(), "FNDS");
    // A child without a widget, placed before the buttons so that the search has to get past it.
    new BareControl(group, "DATA");
    auto* personal = new TestButton(group, "rbtp", 1, "Personal");
    auto* company = new TestButton(group, "rbtc", 2, "Company");

    EXPECT_EQ(window->FindByText("Company"), company);
    EXPECT_EQ(window->FindByText("Personal"), personal);
    EXPECT_EQ(window->FindByText("company"), nullptr);
    EXPECT_EQ(window->FindByText("Comp"), nullptr);
    // Windowless and captionless elements have an empty text, which never matches.
    EXPECT_EQ(window->FindByText(""), nullptr);
}

TEST(NimWindSearch, ShowChildHidesAndShowsTheTaggedElement)
{
    auto window = std::make_unique<TestWindow>();
    auto* hint = new TestLabel(window.get(), "-HNT", "Hint");
    window->ShowChild(Tag("-HNT"), false);
    // The window itself is not shown in this test, so isVisible would be false either way;
    // isHidden reflects the element's own state.
    EXPECT_TRUE(hint->isHidden());
    window->ShowChild(Tag("-HNT"), true);
    EXPECT_FALSE(hint->isHidden());
    window->ShowChild(Tag("NONE"), false); // nothing to do
}

// ---- Value text ----

struct SplitCase {
    const char* caption;
    const char* shown;
    const char* value;
    // GoogleTest calls this to print a parameter, so a failing case is named by its caption.
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.caption << '"'; }
};

class SplitValueTextTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitValueTextTest, LabelStaysOnScreenValueIsReported)
{
    const SplitCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    auto* box = new TestButton(window.get(), "SALU", 1, c.caption);
    // Nothing is split until this is called. The cut is at the first caret: "A^B^C" shows "A" and
    // reports "B^C".
    box->SplitValueText();
    EXPECT_EQ(box->GetText(), c.shown);
    EXPECT_EQ(box->GetValueText(), c.value);
}

// Without a caret the caption serves as the value too, but a caret at the end, as in "Yes^", gives
// an empty value and not the label.
INSTANTIATE_TEST_SUITE_P(Cases, SplitValueTextTest,
    ::testing::Values(SplitCase { "Mr.^MR", "Mr.", "MR" },
        SplitCase { "No caret", "No caret", "No caret" }, SplitCase { "A^B^C", "A", "B^C" },
        SplitCase { "^X", "", "X" }, SplitCase { "Yes^", "Yes", "" }));

TEST(NimWindValue, SplitValueTextKeepsTheValueWhenTheCaptionChangesAndCutsIt)
{
    auto window = std::make_unique<TestWindow>();
    auto* box = new TestButton(window.get(), "SALU", 1, "Label^0123456789");
    box->SplitValueText();
    box->SetText("Other label");
    // The value was stored by the split, so a new caption without another split leaves it as it
    // was.
    EXPECT_EQ(box->GetValueText(), "0123456789");
    // The capacity counts a closing null: 5 leaves room for four characters.
    EXPECT_EQ(box->GetValueText(5), "0123");
    box->SetText("New^Value");
    // A further split replaces the stored value with the part after the new caret.
    box->SplitValueText();
    EXPECT_EQ(box->GetValueText(), "Value");
}

/// Records what it was asked to check.
class RecordingConstraint : public Constraint {
public:
    explicit RecordingConstraint(bool verdict)
        : m_verdict(verdict)
    {
    }
    bool Check(std::string_view text) const override
    {
        // Copied into a string, because the view need not stay valid after the call.
        checked.emplace_back(text);
        return m_verdict;
    }
    std::uint32_t GetFlags() const override { return 0; }
    // Mutable because Check is const and still has to record its argument.
    mutable std::vector<std::string> checked;

private:
    bool m_verdict;
};

TEST(NimWindValue, ValidateTestsTheFirst99CharactersButTheValueKeeps255)
{
    auto window = std::make_unique<TestWindow>();
    // 150 characters lie between the two limits, so validation sees a cut text while the value
    // comes back whole.
    std::string value(150, 'x');
    // A repeating alphabet makes a text cut at the wrong end or shifted by a few places differ
    // from the expected one.
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<char>('a' + i % 26);
    auto* edit = new TestEdit(window.get(), "ADD1", value);

    // An element with no constraint accepts its text.
    EXPECT_TRUE(edit->Validate());

    RecordingConstraint refuse(false);
    // The element refers to this very object and not to a copy, which is why the checked text can
    // be read from it afterwards.
    edit->SetConstraint(&refuse);
    EXPECT_FALSE(edit->Validate());
    ASSERT_EQ(refuse.checked.size(), 1u);
    EXPECT_EQ(refuse.checked[0], value.substr(0, 99));
    EXPECT_EQ(edit->GetValueText(), value);

    RecordingConstraint accept(true);
    edit->SetConstraint(&accept);
    EXPECT_TRUE(edit->Validate());
}

// ---- Window operations ----

TEST(NimWindWindow, GeometryOperationsMoveTheWidget)
{
    auto window = std::make_unique<TestWindow>();
    auto* edit = new TestEdit(window.get(), "FNAM");
    // The rectangle is left, top, right, bottom, whereas Qt takes a width and height: 110 - 10 =
    // 100 and 45 - 20 = 25.
    edit->SetBounds({ 10, 20, 110, 45 });
    EXPECT_EQ(edit->geometry(), QRect(10, 20, 100, 25));
    EXPECT_EQ(edit->GetBounds(), (NimRect { 10, 20, 110, 45 }));

    // All four edges shift: 10 + 5 = 15 and 110 + 5 = 115 across, 20 - 10 = 10 and 45 - 10 = 35
    // down.
    edit->OffsetBy(5, -10);
    EXPECT_EQ(edit->GetBounds(), (NimRect { 15, 10, 115, 35 }));
    // Moving keeps the size of 100 by 25, so the far corner becomes 100, 26.
    edit->MoveTo(0, 1);
    EXPECT_EQ(edit->GetBounds(), (NimRect { 0, 1, 100, 26 }));
    // Resizing keeps the top left corner: the right edge is 0 + 40 and the bottom 1 + 12 = 13.
    edit->ResizeTo(40, 12);
    EXPECT_EQ(edit->GetBounds(), (NimRect { 0, 1, 40, 13 }));
}

TEST(NimWindWindow, TextsAreCodePage1252BytesCutToTheCapacity)
{
    auto window = std::make_unique<TestWindow>();
    auto* edit = new TestEdit(window.get(), "CITY");
    // In code page 1252 the byte FC is the u with an umlaut and 80 is the euro sign; each is one
    // byte here but one Unicode character in the widget.
    edit->SetText("M\xFCnchen \x80");
    EXPECT_EQ(edit->text(), QString::fromUtf8("München €"));
    EXPECT_EQ(edit->GetText(), "M\xFCnchen \x80");
    // A capacity of 4 gives three bytes plus the closing null, and a capacity of 1 leaves room for
    // the null alone.
    EXPECT_EQ(edit->GetText(4), "M\xFCn");
    EXPECT_EQ(edit->GetText(1), "");
    // A text that does not begin with a number counts as 0.
    EXPECT_EQ(edit->GetValueNumber(), 0);
    // Only the leading number is read; the words after it are ignored.
    edit->SetValueText("-42 apples");
    EXPECT_EQ(edit->GetValueNumber(), -42);

    // Widgets without a text of their own carry it as their window title.
    window->SetText("Register");
    EXPECT_EQ(window->windowTitle(), "Register");
}

TEST(NimWindWindow, ControlIdentifierIsTheControlIdProperty)
{
    auto window = std::make_unique<TestWindow>();
    auto* button = new TestButton(window.get(), "-NXT", 0);
    EXPECT_EQ(button->GetControlID(), 0);
    button->SetControlID(2012);
    // The identifier is kept as a Qt property, so code that reads the property and code that calls
    // GetControlID see the same number.
    EXPECT_EQ(button->property("controlId").toInt(), 2012);
    EXPECT_EQ(button->GetControlID(), 2012);
}

TEST(NimWindWindow, ShowHidesAndReportsShowable)
{
    auto window = std::make_unique<TestWindow>();
    auto* edit = new TestEdit(window.get(), "FNAM");
    // The result is true for hiding as well, so it must not be read as "now visible".
    EXPECT_TRUE(edit->Show(false));
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(edit->Show(true));
    EXPECT_FALSE(edit->isHidden());
}

TEST(NimWindWindow, SelectTextFocusesAndSelectsTheRange)
{
    auto window = std::make_unique<TestWindow>();
    auto* other = new TestEdit(window.get(), "LNAM", "Other");
    auto* edit = new TestEdit(window.get(), "FNAM", "Johanna");
    // The focus starts on the other edit, so finding it on this one shows that SelectText moved
    // it.
    other->setFocus();

    // An end beyond the text is cut to its length, which makes 0 to 32767 select everything.
    edit->SelectText(0, 32767);
    EXPECT_EQ(window->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "Johanna");
    // The ends may come in either order: 5 and 2 select positions 2 up to but not including 5 of
    // "Johanna", that is "han".
    edit->SelectText(5, 2);
    EXPECT_EQ(edit->selectedText(), "han");
    // A start of -1 removes the selection.
    edit->SelectText(-1, 0);
    EXPECT_FALSE(edit->hasSelectedText());
}

/// Remembers the style letters a font brought.
class LetteredLabel : public TestLabel {
public:
    using TestLabel::TestLabel;
    // Replaces the base behaviour, so the letters are recorded and not applied.
    void SetStyleLetters(char first, char second) override { letters = { first, second }; }
    std::string letters;
};

TEST(NimWindWindow, SetFontAppliesFaceSizeStyleLettersAndColour)
{
    // The fields are name, face, size and style letters; the face is written with underscores
    // because spaces separate the fields.
    std::string definition = "Heading Times_New_Roman 14 RB";
    NimStrStream in(definition);
    const NimFont* font = NimFontMgr::Instance().Define(in, FontColor { 10, 20, 30 });
    // Stops the test here, since the font is dereferenced below.
    ASSERT_NE(font, nullptr);

    auto window = std::make_unique<TestWindow>();
    auto* caption = new LetteredLabel(window.get(), "-CAP", "Title");
    caption->SetFont(*font);
    EXPECT_EQ(caption->font().family(), QString("Times New Roman"));
    // The font stores tenths of a point and Qt wants points, hence the division by 10.
    EXPECT_DOUBLE_EQ(caption->font().pointSizeF(), font->PointSizeTenths() / 10.0);
    EXPECT_EQ(caption->letters, "RB");
    EXPECT_EQ(caption->TextColor(), (FontColor { 10, 20, 30 }));
}

// ---- Without a window ----

TEST(NimWindWithoutWindow, WindowOperationsDoNothingAndGiveEmptyResults)
{
    auto root = std::make_unique<BareControl>(nullptr, "HOLD");
    auto* data = new BareControl(root.get(), "rgit");

    data->SetBounds({ 1, 2, 3, 4 });
    data->MoveTo(50, 60);
    // Neither call above is remembered for later: the rectangle stays empty.
    EXPECT_EQ(data->GetBounds(), NimRect {});
    data->SetText("hidden value");
    EXPECT_EQ(data->GetText(), "");
    EXPECT_EQ(data->GetValueText(), "");
    EXPECT_EQ(data->GetValueNumber(), 0);
    data->SetControlID(7);
    EXPECT_EQ(data->GetControlID(), 0);
    // True even though there is nothing to hide, the same answer as with a widget.
    EXPECT_TRUE(data->Show(false));
    // These three calls have no result to compare; the test is that they return and leave the
    // value text empty.
    data->SelectText(0, 32767);
    data->AddBorder();
    data->SplitValueText();
    EXPECT_EQ(data->GetValueText(), "");
    EXPECT_EQ(root->FindByText("hidden value"), nullptr);

    // The tree, tags, flags and values need no window.
    EXPECT_EQ(root->FindByTag(FieldTag(std::string_view("rgit"))), data);
    // The answer is 0, the state before the call, and not the flags just set.
    EXPECT_EQ(data->SetFlags(0x0100), 0u);
    // Flags are added to those present: 0x0100 and 0x0002 give 0x0102.
    data->AddFlags(0x0002);
    EXPECT_EQ(data->GetFlags(), 0x0102u);
    // Unlike SetText, this is stored in the element, and the text "T" reads as the number 1.
    data->SetValueText("T");
    EXPECT_EQ(data->GetValue(), 1);
    EXPECT_TRUE(data->Validate());
}

TEST(NimWindWithoutWindow, SetFontStillTakesStyleLettersAndColour)
{
    // A local class is enough to catch the letters, since the element has no widget to carry them.
    class Lettered : public BareControl {
    public:
        void SetStyleLetters(char first, char second) override { letters = { first, second }; }
        std::string letters;
    };
    std::string definition = "Small Arial 8 CX";
    NimStrStream in(definition);
    const NimFont* font = NimFontMgr::Instance().Define(in, FontColor { 1, 2, 3 });

    Lettered data;
    data.SetFont(*font);
    // Face and size have nowhere to go without a widget, but the letters and the colour must still
    // arrive.
    EXPECT_EQ(data.letters, "CX");
    EXPECT_EQ(data.TextColor(), (FontColor { 1, 2, 3 }));
}

TEST(NimWindWithoutWindow, ListNameAndTagsAreKept)
{
    BareControl combo;
    // A new element carries the unset tag until one is given.
    EXPECT_EQ(combo.GetTag(), FieldTag::kUnset);
    combo.SetTag(FieldTag(std::string_view("OCCU")));
    EXPECT_EQ(combo.GetTag().ToString(), "OCCU");
    combo.SetListName("Occupation");
    EXPECT_EQ(combo.GetListName(), "Occupation");
    // An empty name clears the stored one.
    combo.SetListName({});
    EXPECT_EQ(combo.GetListName(), "");
}

} // namespace
