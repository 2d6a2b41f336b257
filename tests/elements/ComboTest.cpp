/*
 * Drives NimCombo through script lines, direct calls, keys and mouse clicks, and checks its items,
 * selection, value text and validation. Each combo sits in a window that records the events
 * reaching it, so a test acts and then compares the recorded list. Building a combo already
 * records an event, which is why tests that compare the whole record clear it first. Message boxes
 * go to a process-wide recorder that is installed before a test and removed after it. A recurring
 * theme is the difference between a choice by the user, which announces evChoiceMade, and a change
 * by the program, which does not.
 */
#include "elements/NimCombo.h"

#include "ElementFixtures.h"
#include "elements/Constraint.h"
#include "platform/MessageBox.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace elementtest;
using platform::MessageBox;

using RecordingWindow = EventWindow;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::InstallRecorder();
        // The list of shown boxes is static state, so it is emptied here to let tests compare
        // absolute counts.
        MessageBox::ClearShown();
        window = std::make_unique<RecordingWindow>();
        // The first line becomes the list's name and >END closes it, which leaves four items with
        // indexes 0 to 3.
        occupation = ReadList("Occupation\nChoose one\nAccounting\nEducation\nEngineering\n>END");
    }

    void TearDown() override
    {
        // The combos hang on this window and no test deletes them, so it goes first, while the
        // recorder is still in place.
        window.reset();
        MessageBox::ClearShown();
        MessageBox::RemoveRecorder();
    }

    // Builds a combo from one script line. The default flags are set on the parsed line
    // afterwards, as they are not part of its text. The list may be null, which gives a combo
    // without items. The window is the parent, so callers keep a plain pointer and do not delete
    // it.
    NimCombo* MakeCombo(
        const std::string& line, const NimStringList* list, std::uint32_t defaultFlags = 0)
    {
        ElementLine arguments = LineOf(Keyword::Combo, line, nullptr, list);
        arguments.defaultFlags = defaultFlags;
        return new NimCombo(arguments, window.get());
    }

    // Picks out one kind of event in the order of arrival, for tests where other events may be
    // recorded as well.
    std::vector<Event> EventsOf(int code) const
    {
        std::vector<Event> found;
        for (const Event& e : window->events) {
            if (e.code == code)
                found.push_back(e);
        }
        return found;
    }

    // Keyboard focus needs an active window, and activation arrives asynchronously, so the helper
    // waits for it before a test sends input.
    void ShowWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<RecordingWindow> window;
    std::unique_ptr<NimStringList> occupation;
};

TEST_F(ComboTest, ADropDownListCopiesItsListAndShowsTheFirstItem)
{
    // The four numbers after the tag are left, top, width and height, while GetBounds gives edges:
    // 10 + 180 = 190 and 20 + 22 = 42. Then come the control identifier, the command and the
    // flags.
    NimCombo* combo = MakeCombo("OCCU 10 20 180 22 3050 7001 0 ignored text", occupation.get());
    // Destroying the list before the first check shows that the combo kept copies of the items and
    // of the list's name.
    occupation.reset();

    EXPECT_EQ(combo->GetTag(), FieldTag("OCCU"));
    EXPECT_EQ(combo->GetBounds(), (NimRect { 10, 20, 190, 42 }));
    EXPECT_EQ(combo->GetControlID(), 3050);
    EXPECT_EQ(combo->GetCommand(), 7001);
    EXPECT_EQ(combo->GetListName(), "Occupation");
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(3), "Engineering");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->GetValueText(), "Choose one");
    EXPECT_EQ(combo->InitialText(), "Choose one");
    // Selecting the first item while filling counts as a value change, so one event with value 0
    // exists before anyone touches the combo.
    EXPECT_EQ(
        EventsOf(evValueChanged), (std::vector<Event> { { "window", combo, evValueChanged, 0 } }));
}

TEST_F(ComboTest, ListLinesAreItemsAsWrittenMarksIncluded)
{
    // The line with the single underscore comes out as an empty text but still takes up an index,
    // so four items are expected.
    auto list = ReadList("Marks\n_\n->Sub\n-|Column\n--\n>END");
    NimCombo* combo = MakeCombo("MARK 0 0 100 20 1 0 0", list.get());
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), "");
    EXPECT_EQ(combo->itemText(1), "->Sub");
    EXPECT_EQ(combo->itemText(2), "-|Column");
    EXPECT_EQ(combo->itemText(3), "--");
}

struct FlagCase {
    const char* flags;
    std::uint32_t defaultFlags;
    // The script's flags combined with the defaults: 0x0100 and 0x2000 give 0x2100.
    std::uint32_t expected;
    bool editable;
    // The text that stands for no choice. It is the first item's text, unless flag 0x0002 makes it
    // empty.
    const char* initialText;
};

TEST_F(ComboTest, FlagsAddTheDefaultsAndChooseTheKindAndTheTextOfNoChoice)
{
    const FlagCase cases[] = {
        { "0", 0, 0, false, "Choose one" },
        { "1", 0, 0x0001, true, "Choose one" },
        { "0", 0x0001, 0x0001, true, "Choose one" },
        { "2", 0, 0x0002, false, "" },
        { "0x0100", 0x2000, 0x2100, false, "Choose one" },
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " default " << c.defaultFlags);
        // The extra word after the flags checks that reading stops at the number, for the
        // hexadecimal form too.
        NimCombo* combo = MakeCombo(
            std::string("OCCU 0 0 100 20 1 0 ") + c.flags + " x", occupation.get(), c.defaultFlags);
        EXPECT_EQ(combo->GetFlags(), c.expected);
        EXPECT_EQ(combo->isEditable(), c.editable);
        EXPECT_EQ(combo->InitialText(), c.initialText);
    }
}

TEST_F(ComboTest, TheUsersChoiceIsStoredAndAnnouncedTheProgramsOnlyStored)
{
    NimCombo* combo = MakeCombo("OCCU 10 20 180 22 3050 0 0", occupation.get());
    ShowWindow();
    combo->setFocus();
    // Drops what construction, showing and focusing recorded, so the whole list can be compared
    // below.
    window->events.clear();

    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetValue(), 1);
    EXPECT_EQ(combo->GetValueText(), "Accounting");
    // The order matters: the value is stored and reported first, so whoever handles evChoiceMade
    // can already read the new value.
    EXPECT_EQ(window->events,
        (std::vector<Event> {
            { "window", combo, evValueChanged, 1 }, { "window", combo, evChoiceMade, 1 } }));

    window->events.clear();
    combo->SetValue(3);
    EXPECT_EQ(combo->GetValueText(), "Engineering");
    EXPECT_EQ(window->events, (std::vector<Event> { { "window", combo, evValueChanged, 3 } }));
}

TEST_F(ComboTest, AClickInTheDroppedListIsAChoice)
{
    NimCombo* combo = MakeCombo("OCCU 10 20 180 22 3050 0 0", occupation.get());
    ShowWindow();
    window->events.clear();

    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The list drops down in a window of its own. The item rectangles are used only once that
    // window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(combo->model()->index(2, 0));
    // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the view around it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());

    EXPECT_EQ(combo->GetValue(), 2);
    EXPECT_EQ(combo->GetValueText(), "Education");
    EXPECT_EQ(
        EventsOf(evChoiceMade), (std::vector<Event> { { "window", combo, evChoiceMade, 2 } }));
}

TEST_F(ComboTest, SetValueKeepsTheIndexInsideTheItems)
{
    auto empty = ReadList("Empty\n>END");
    NimCombo* combo = MakeCombo("OCCU 0 0 100 20 1 0 0", occupation.get());
    NimCombo* none = MakeCombo("NONE 0 0 100 20 1 0 0", empty.get());
    const struct {
        NimCombo* combo;
        std::int32_t asked;
        std::int32_t stored;
    } cases[]
        = { { combo, 2, 2 }, { combo, 99, 3 }, { combo, -5, 0 }, { none, 2, -1 }, { none, 0, -1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "asked " << c.asked);
        c.combo->SetValue(c.asked);
        EXPECT_EQ(c.combo->GetValue(), c.stored);
        EXPECT_EQ(c.combo->currentIndex(), c.stored);
    }
}

TEST_F(ComboTest, ARefillSelectsByTextAndTheValueFollowsWhenItIsRead)
{
    NimCombo* combo = MakeCombo("OCCU 0 0 100 20 1 0 0", occupation.get());
    window->events.clear();

    // The match ignores case, but the value text comes back in the item's own spelling.
    combo->SetValueText("EDUCATION");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->GetValueText(), "Education");
    EXPECT_TRUE(window->events.empty()) << "a refill moves the selection only";

    // Reading the value is what notices the moved selection: the first call stores 2 and reports
    // it, and the second finds nothing new and stays silent.
    EXPECT_EQ(combo->GetValue(), 2);
    EXPECT_EQ(window->events, (std::vector<Event> { { "window", combo, evValueChanged, 2 } }));
    window->events.clear();
    EXPECT_EQ(combo->GetValue(), 2);
    EXPECT_TRUE(window->events.empty());

    // Only an editable combo can show a text that no item has; a part of an item is no match.
    combo->SetValueText("Educ");
    EXPECT_EQ(combo->GetValueText(), "Education");
    NimCombo* editable = MakeCombo("OCCU 0 0 100 20 1 0 1", occupation.get());
    editable->SetValueText("Astronomy");
    EXPECT_EQ(editable->GetValueText(), "Astronomy");
    // The free text leaves the selected index alone, so index and shown text may disagree in an
    // editable combo.
    EXPECT_EQ(editable->currentIndex(), 0);
}

TEST_F(ComboTest, AnEditableComboRecordsWhatIsTypedAndAddsNoItem)
{
    NimCombo* combo = MakeCombo("OCCU 10 20 180 22 3050 0 1", occupation.get());
    ShowWindow();
    combo->setFocus();
    // With the initial text selected, the first key replaces it instead of adding to it.
    combo->lineEdit()->selectAll();
    // These letters begin Engineering, so automatic completion would show up as a longer text.
    QTest::keyClicks(combo->lineEdit(), "Eng");
    EXPECT_EQ(combo->GetValueText(), "Eng") << "typing completes nothing";
    // A stock editable QComboBox inserts the typed text as a new item on Return. The count must
    // therefore still be 4.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->GetValueText(), "Eng");
}

TEST_F(ComboTest, FillingAgainReplacesTheItemsAndNoListEmptiesIt)
{
    NimCombo* combo = MakeCombo("OCCU 0 0 100 20 1 0 0", occupation.get());
    // Index 2 does not exist in the two-item list that follows, so a selection carried over would
    // be noticed.
    combo->SetValue(2);
    auto income = ReadList("Income\nUnder 20000\n20000 or more\n>END");

    combo->FillFromList(income.get());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->GetListName(), "Income");
    EXPECT_EQ(combo->GetValue(), 0);
    EXPECT_EQ(combo->InitialText(), "Under 20000");

    combo->FillFromList(nullptr);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->GetValueText(), "");
    EXPECT_EQ(combo->GetValue(), -1);
}

TEST_F(ComboTest, ARequiredComboNeedsAChoiceOtherThanItsFirstItem)
{
    Constraint required("OCCU", Constraint::kFlagRequired, 0, 0);
    // Choose one has 10 characters, so a length check with a minimum of 20 would reject it. The
    // combo passes because it ignores the limits.
    Constraint lengthOnly("OCCU", 0, 20, 30);
    NimCombo* combo = MakeCombo("OCCU 0 0 100 20 1 0 0", occupation.get());
    NimCombo* boolean = MakeCombo("OCCU 0 30 100 20 1 0 2", occupation.get());
    NimCombo* empty = MakeCombo("INCO 0 60 100 20 1 0 0", nullptr);

    combo->SetConstraint(&lengthOnly);
    EXPECT_TRUE(combo->Validate()) << "only the required part applies";
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());

    combo->SetConstraint(&required);
    EXPECT_FALSE(combo->Validate());
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    // The message names the list the combo was filled from, not its tag.
    EXPECT_EQ(
        MessageBox::ShownBoxes()[0].text, "A selection must be made from the Occupation list");
    EXPECT_EQ(MessageBox::ShownBoxes()[0].caption, "Required");
    combo->SetValue(1);
    EXPECT_TRUE(combo->Validate());

    // With 0x0002 the first item is a choice, but its value text is empty.
    boolean->SetConstraint(&required);
    EXPECT_FALSE(boolean->Validate());
    boolean->SetValue(3);
    EXPECT_TRUE(boolean->Validate());

    empty->SetConstraint(&required);
    EXPECT_FALSE(empty->Validate());
    // One box for each of the three failed validations. The successful ones added none.
    EXPECT_EQ(MessageBox::ShownBoxes().size(), 3u);
}

TEST_F(ComboTest, AComboMadeByTheProgramIsAnEmptyDropDownList)
{
    // This constructor takes edges and not a size: the combo is 150 wide and 20 high. The window
    // becomes its parent.
    auto* combo = new NimCombo(window.get(), FieldTag("_CTY"), { 5, 5, 155, 25 }, 2101);
    EXPECT_EQ(combo->GetParent(), window.get());
    EXPECT_EQ(combo->GetTag(), FieldTag("_CTY"));
    EXPECT_EQ(combo->GetControlID(), 2101);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 0);
    combo->FillFromList(occupation.get());
    EXPECT_EQ(combo->GetValueText(), "Choose one");
}

} // namespace
