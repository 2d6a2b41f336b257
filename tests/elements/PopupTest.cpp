/*
 * Checks the popup element, a button that opens a ColumnMenu of choices read from a string list. A
 * choice sets the popup's caption and value and is reported to the window as events, which the
 * fixture's RecordingWindow keeps for comparison. Two numberings run through the tests: the value
 * is the line's index in the list from 0, and the entry identifier is that index plus 1, with
 * marker lines counted as well. Further tests cover what counts as a choice for a required popup,
 * including after refills and rebuilt pages, and what a screen reader is told. Message boxes are
 * recorded, so failed validations can be read back as text.
 */
#include "elements/NimPopup.h"

#include "ElementFixtures.h"
#include "elements/Accessibility.h"
#include "elements/ColumnMenu.h"
#include "elements/Constraint.h"
#include "platform/MessageBox.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"
#include "support/ScreenReaderBus.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace elementtest;
using platform::MessageBox;

using RecordingWindow = EventWindow;

// Shaped like the shipped list: the empty item, the main countries, then groups.
constexpr const char* kCountry = "Country\n"
                                 "_\n"
                                 "United States\n"
                                 "Canada\n"
                                 "United Kingdom\n"
                                 "->Other A-B\n"
                                 "Albania\n"
                                 "Australia\n"
                                 "Austria\n"
                                 "--\n"
                                 "->Other C-F\n"
                                 "Chile\n"
                                 "China\n"
                                 "--\n"
                                 "Not Listed\n"
                                 ">END";

std::string DayList()
{
    std::string text = "Day\n_\n";
    for (int day = 1; day <= 31; ++day)
        text += (day == 17 ? "-|" : "") + std::to_string(day) + "\n";
    return text + ">END";
}

// Qt's accessibility update handler is a plain function pointer, so its lambda cannot capture; the
// names it hears are collected in this static list instead.
QStringList& FocusedNames()
{
    static QStringList names;
    return names;
}

// Gives each test a fresh window at the screen's corner and the country list. Popups are children
// of that window, so they go when it goes, and the tests do not delete them.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::InstallRecorder();
        MessageBox::ClearShown();
        elements::InstallAccessibility();
        window = std::make_unique<RecordingWindow>();
        window->move(0, 0);
        country = ReadList(kCountry);
    }

    void TearDown() override
    {
        // The window goes first, so no popup is left when the string tables are cleared. Clearing
        // them matters to later tests: a script table replaces the built-in wording of the
        // messages that they compare.
        window.reset();
        ClearStringTables();
        MessageBox::ClearShown();
        MessageBox::RemoveRecorder();
    }

    // The list only has to last for the call, because the popup copies it.
    NimPopup* MakePopup(const std::string& line, const NimStringList& list)
    {
        return new NimPopup(LineOf(Keyword::Popup, line, nullptr, &list), window.get());
    }

    // The numbers are x, y, width, height, control identifier and command, followed by the flags
    // and the script's own caption.
    NimPopup* MakeCountry(const char* flags = "0")
    {
        return MakePopup(
            std::string("CTRY 345 349 173 15 3026 8782 ") + flags + " Click to Select", *country);
    }

    // Key presses and focus need an active window, so the tests that open the menu call this
    // first.
    void ShowWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    /// Presses the popup at the point and runs steps while its menu is open; gives whether
    /// it opened. Whatever the steps leave open is closed without a choice.
    bool WhileMenuOpen(NimPopup& popup, const std::function<void(ColumnMenu&)>& steps,
        Qt::MouseButton button = Qt::LeftButton)
    {
        // Stays false when no menu appears, and then the steps do not run at all. The expectations
        // inside them are skipped in silence, so a caller has to check the result or what the
        // steps should have changed.
        bool opened = false;
        QTimer timer;
        timer.setSingleShot(true);
        // The steps run from a timer because the press may not return until the menu is closed. A
        // timer set to 0 fires as soon as events are handled, by then with the menu up.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ColumnMenu* menu = popup.Menu();
            opened = menu->isVisible();
            if (opened)
                steps(*menu);
            // Closing the menu here also ends a press that is still waiting for it, whatever the
            // steps did.
            menu->hide();
        });
        timer.start(0);
        QTest::mouseClick(&popup, button, {}, QPoint(5, 5));
        // Lets the timer fire when the click itself handled no events, as with a disabled popup;
        // otherwise it would die unfired with this function.
        QCoreApplication::processEvents();
        return opened;
    }

    // Gives the innermost open menu, a sub-menu if there is one, which is where real key presses
    // would go.
    static QWidget* ActiveMenu() { return QApplication::activePopupWidget(); }

    static void Click(ColumnMenu& menu, int entry)
    {
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.EntryRect(entry).center());
    }

    // Leaves out the other events that the window records, so that tests can compare the outcome
    // of a choice alone. The order of sending is kept.
    std::vector<Event> ChoiceEvents() const
    {
        std::vector<Event> found;
        for (const Event& e : window->events) {
            if (e.code == evChoiceMade || e.code == evValueChanged)
                found.push_back(e);
        }
        return found;
    }

    std::unique_ptr<RecordingWindow> window;
    std::unique_ptr<NimStringList> country;
};

TEST_F(PopupTest, IsATabStopThatCopiesItsList)
{
    NimPopup* popup = MakeCountry();
    // The source list is destroyed before the popup is asked for anything, so a popup that only
    // pointed to it would fail here.
    country.reset();

    EXPECT_EQ(popup->GetTag(), FieldTag("CTRY"));
    // The script gives width and height but bounds hold edges: 345 + 173 = 518 and 349 + 15 = 364.
    EXPECT_EQ(popup->GetBounds(), (NimRect { 345, 349, 518, 364 }));
    EXPECT_EQ(popup->GetControlID(), 3026);
    EXPECT_EQ(popup->GetCommand(), 8782);
    EXPECT_EQ(popup->ButtonKind(), NimPushButton::kPlainNoTabStop);
    EXPECT_TRUE(popup->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_EQ(popup->GetListName(), "Country");

    ColumnMenu* menu = popup->Menu();
    ASSERT_EQ(menu->EntryCount(), 7);
    const char* texts[] = { "", "United States", "Canada", "United Kingdom", "Other A-B",
        "Other C-F", "Not Listed" };
    const int ids[] = { 1, 2, 3, 4, 0, 0, 14 };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(menu->EntryText(i), texts[i]);
        EXPECT_EQ(menu->EntryId(i), ids[i]);
        EXPECT_EQ(menu->SubMenu(i) != nullptr, ids[i] == 0);
    }
    ColumnMenu* ab = menu->SubMenu(4);
    ASSERT_EQ(ab->EntryCount(), 3);
    EXPECT_EQ(ab->EntryText(1), "Australia");
    EXPECT_EQ(ab->EntryId(1), 7);
    EXPECT_EQ(menu->SubMenu(5)->EntryText(1), "China");
    EXPECT_EQ(menu->SubMenu(5)->EntryId(1), 12);
    EXPECT_EQ(menu->ColumnCount(), 1);
}

TEST_F(PopupTest, AClosedPopupShowsADropDownArrowAtItsRight)
{
    NimPopup* popup = MakeCountry();
    // With the caption gone, the only dark thing left on the face should be the arrow.
    popup->SetText(std::string_view());
    popup->resize(160, 20);
    const QImage shown = popup->grab().toImage();
    // The arrow is darker than the face around it; the middle of the empty face is not.
    auto darkest = [&](QRect area) {
        // Starts at the sum for white, 765, the brightest a pixel can be.
        int least = 255 * 3;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                least = std::min(least, c.red() + c.green() + c.blue());
            }
        }
        return least;
    };
    // Compares a strip near the right edge, where the arrow is, with the middle of the face. A gap
    // of 150 out of 765 rules out mere shading.
    EXPECT_LT(darkest(QRect(160 - 16, 6, 12, 8)), darkest(QRect(60, 6, 40, 8)) - 150);
}

TEST_F(PopupTest, TheCaptionShowsLineZeroUnlessFlag4KeepsTheScriptCaption)
{
    auto choose = ReadList("Choose\nPlease choose\nRed\nGreen\n>END");
    const struct {
        const NimStringList* list;
        const char* flags;
        const char* caption;
        const char* initialText;
    } cases[] = {
        { country.get(), "0", "", "" },
        { country.get(), "4", "Click to Select", "Click to Select" },
        { choose.get(), "0x8000", "Please choose", "Please choose" },
        { choose.get(), "4", "Click to Select", "Click to Select" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list->GetName() << " flags " << c.flags);
        NimPopup* popup = MakePopup(
            std::string("CTRY 0 0 100 15 1 1 ") + c.flags + " Click to Select", *c.list);
        EXPECT_EQ(popup->GetText(), c.caption);
        EXPECT_EQ(popup->InitialText(), c.initialText);
    }

    auto day = ReadList(DayList());
    NimPopup* days = MakePopup("DAYS 157 414 42 15 3071 8766 0x8000 _", *day);
    EXPECT_EQ(days->GetText(), "");
    EXPECT_EQ(days->InitialText(), "");
    EXPECT_EQ(days->GetFlags(), 0x8000u);
    NimPopup* kept = MakePopup("DAYS 157 414 42 15 3071 8766 4 _", *day);
    EXPECT_EQ(kept->GetText(), "_");
    EXPECT_EQ(kept->InitialText(), "") << "\"_\" alone means no text";
}

TEST_F(PopupTest, ChoosingFromASubMenuSetsCaptionValueAndAnnouncesTheIdentifier)
{
    NimPopup* popup = MakeCountry();
    ShowWindow();
    // Showing and activating the window may itself be recorded, so the list is emptied before the
    // part under test.
    window->events.clear();

    bool subMenuOpened = false;
    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) {
        EXPECT_EQ(menu.frameGeometry().topLeft(), popup->mapToGlobal(QPoint(0, 0)));
        // Moving the mouse over entry 4, Other A-B, is enough to open its sub-menu; no click is
        // needed.
        QTest::mouseMove(&menu, menu.EntryRect(4).center());
        ColumnMenu* ab = menu.OpenSubMenu();
        ASSERT_NE(ab, nullptr);
        subMenuOpened = ab == menu.SubMenu(4) && ab->isVisible();
        EXPECT_GT(ab->pos().x(), menu.pos().x());
        Click(*ab, 2);
    }));
    EXPECT_TRUE(subMenuOpened);
    EXPECT_FALSE(popup->Menu()->isVisible());
    EXPECT_EQ(popup->GetText(), "Austria");
    EXPECT_EQ(popup->GetValueText(), "Austria");
    EXPECT_EQ(popup->GetValue(), 7);
    // Value first, then the choice; the button's own command is never sent.
    EXPECT_EQ(window->events,
        (std::vector<Event> {
            { "window", popup, evValueChanged, 7 }, { "window", popup, evChoiceMade, 8 } }));
}

TEST_F(PopupTest, TheKeyboardChoosesInTheMenuAndItsSubMenus)
{
    // A menu opens with nothing highlighted: the first Down goes to the blank item, the first Up
    // to the last one. Right or Return on a group opens it with its first item highlighted. In the
    // China row End and Up reach Other C-F, Right lands on Chile and Down on China. A letter moves
    // to the next item that starts with it, so U twice passes United States and stops at United
    // Kingdom. Left closes the sub-menu and keeps the place in the parent menu.
    const struct {
        std::vector<Qt::Key> keys;
        const char* caption;
        int identifier;
    } cases[] = {
        { { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return }, "United States", 2 },
        { { Qt::Key_Up, Qt::Key_Return }, "Not Listed", 14 },
        { { Qt::Key_End, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return }, "China", 12 },
        { { Qt::Key_Home, Qt::Key_U, Qt::Key_U, Qt::Key_Space }, "United Kingdom", 4 },
        { { Qt::Key_O, Qt::Key_Return, Qt::Key_Down, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right,
              Qt::Key_Return },
            "Chile", 11 },
    };
    NimPopup* popup = MakeCountry();
    ShowWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        window->events.clear();
        WhileMenuOpen(*popup, [&](ColumnMenu&) {
            for (Qt::Key key : c.keys)
                QTest::keyClick(ActiveMenu(), key);
        });
        EXPECT_EQ(popup->GetText(), c.caption);
        EXPECT_EQ(popup->GetValue(), c.identifier - 1);
        ASSERT_FALSE(ChoiceEvents().empty());
        // evChoiceMade comes last, after a change of value if there was one, so the final event is
        // the one to compare.
        EXPECT_EQ(ChoiceEvents().back(), (Event { "window", popup, evChoiceMade, c.identifier }));
    }
}

TEST_F(PopupTest, TheKeyboardOpensTheMenuWithoutSendingTheCommand)
{
    NimPopup* popup = MakeCountry();
    ShowWindow();
    // The same popup is used for all three keys. From the second pass on United States is already
    // chosen, yet two Downs still lead to it, so the highlight does not start from the current
    // choice.
    for (Qt::Key opener : { Qt::Key_Space, Qt::Key_Down, Qt::Key_F4 }) {
        SCOPED_TRACE(opener);
        window->events.clear();
        bool opened = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            opened = popup->Menu()->isVisible();
            if (opened) {
                QTest::keyClick(ActiveMenu(), Qt::Key_Down);
                QTest::keyClick(ActiveMenu(), Qt::Key_Down);
                QTest::keyClick(ActiveMenu(), Qt::Key_Return);
            }
            popup->Menu()->hide();
        });
        timer.start(0);
        popup->setFocus();
        QTest::keyClick(popup, opener);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened);
        EXPECT_EQ(popup->GetText(), "United States");
        ASSERT_FALSE(ChoiceEvents().empty());
        EXPECT_EQ(ChoiceEvents().back().param, 2);
        for (const Event& e : window->events)
            EXPECT_NE(e.code, popup->GetCommand());
    }
}

TEST_F(PopupTest, ClosingWithoutAChoiceChangesNothing)
{
    // Flag 4 gives the popup a caption of its own, so a choice made by mistake would show as a
    // changed caption.
    NimPopup* popup = MakeCountry("4");
    ShowWindow();
    window->events.clear();

    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) {
        // The release of the click that opened the menu lies over its first item.
        QTest::mouseRelease(&menu, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(menu.isVisible());
        // An entry is highlighted before Escape, which shows that highlighting alone does not
        // choose.
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
    }));
    // A press beside the menu closes it as well.
    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) {
        // The point lies 30 pixels beyond the menu's right edge. It is sent to the menu because an
        // open popup menu receives presses made outside it as well.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(menu.width() + 30, 5));
        EXPECT_FALSE(menu.isVisible());
    }));
    EXPECT_EQ(popup->GetText(), "Click to Select");
    EXPECT_EQ(popup->GetValue(), 0);
    EXPECT_TRUE(window->events.empty());
}

TEST_F(PopupTest, TheDayListTakesTwoColumnsFrom17)
{
    auto day = ReadList(DayList());
    NimPopup* popup = MakePopup("DAYS 157 214 42 15 3071 8766 0x8000 _", *day);
    ColumnMenu* menu = popup->Menu();
    ASSERT_EQ(menu->EntryCount(), 32);
    EXPECT_EQ(menu->ColumnCount(), 2);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(menu->ColumnOf(i), i < 17 ? 0 : 1) << "entry " << i;
    EXPECT_EQ(menu->EntryText(17), "17");
    EXPECT_EQ(menu->EntryId(17), 18);
    ShowWindow();
    window->events.clear();

    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& shown) {
        const QRect first = shown.EntryRect(0);
        const QRect seventeen = shown.EntryRect(17);
        EXPECT_EQ(seventeen.top(), first.top());
        EXPECT_GT(seventeen.left(), first.right());
        // Entry 31 is row 31 - 17 = 14 of its column, level with entry 14 of the first.
        EXPECT_EQ(shown.EntryRect(31).top(), shown.EntryRect(14).top());
        // The menu must be as high as its longest column plus less than two rows, not as high as
        // all 32 entries.
        EXPECT_LT(shown.height(), shown.EntryRect(16).bottom() + 2 * first.height());
        // Right goes across to the same row of the other column.
        QTest::keyClick(&shown, Qt::Key_Home);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&shown, Qt::Key_Down);
        // Five Downs from the top reach entry 5; the same row one column over is entry 5 + 17 =
        // 22, the day 22.
        QTest::keyClick(&shown, Qt::Key_Right);
        EXPECT_EQ(shown.EntryText(shown.Highlighted()), "22");
        Click(shown, 17);
    }));
    EXPECT_EQ(popup->GetText(), "17");
    EXPECT_EQ(popup->GetValue(), 17);
    EXPECT_EQ(ChoiceEvents(),
        (std::vector<Event> {
            { "window", popup, evValueChanged, 17 }, { "window", popup, evChoiceMade, 18 } }));
}

TEST_F(PopupTest, ChoicesFromLinesPast800DoNothing)
{
    std::string text = "Long\nNear\n";
    for (int i = 0; i < 798; ++i)
        text += "--\n";
    auto list = ReadList(text + "Edge\nFar\n>END");
    ASSERT_EQ(list->Count(), 801);
    NimPopup* popup = MakePopup("LONG 10 10 100 15 1 1 0 _", *list);
    ASSERT_EQ(popup->Menu()->EntryCount(), 3);
    ShowWindow();

    // The order matters: Far is clicked right after Edge, so an unchanged caption and value show
    // that the click did nothing. Near then shows that the popup still takes choices.
    const struct {
        int entry;
        const char* caption;
        std::int32_t value;
        std::size_t events;
    } cases[] = { { 1, "Edge", 799, 2 }, { 2, "Edge", 799, 0 }, { 0, "Near", 0, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        window->events.clear();
        ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) { Click(menu, c.entry); }));
        EXPECT_EQ(popup->GetText(), c.caption);
        EXPECT_EQ(popup->GetValue(), c.value);
        EXPECT_EQ(ChoiceEvents().size(), c.events);
    }
}

TEST_F(PopupTest, ARequiredPopupNeedsAChoice)
{
    Constraint required("CTRY", Constraint::kFlagRequired, 0, 0);
    Constraint optional("CTRY", 0, 5, 10);
    NimPopup* plain = MakeCountry();
    NimPopup* kept = MakeCountry("4");

    plain->SetConstraint(&optional);
    EXPECT_TRUE(plain->Validate()) << "lengths are not applied to popups";
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());

    // An empty caption and one kept from the script are both refused: neither is something the
    // user chose.
    for (NimPopup* popup : { plain, kept }) {
        SCOPED_TRACE(popup->GetText());
        MessageBox::ClearShown();
        popup->SetConstraint(&required);
        EXPECT_FALSE(popup->Validate());
        ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
        // The message names the list, Country, and not the element's tag CTRY.
        EXPECT_EQ(MessageBox::ShownBoxes()[0].text,
            "A selection must be made from the Country popup menu");
        EXPECT_EQ(MessageBox::ShownBoxes()[0].caption, "Required");
    }

    // A refill from the record counts as a choice; it sets the caption only.
    MessageBox::ClearShown();
    window->events.clear();
    plain->SetValueText("Canada");
    EXPECT_EQ(plain->GetText(), "Canada");
    EXPECT_EQ(plain->GetValue(), 0);
    EXPECT_TRUE(window->events.empty());
    EXPECT_TRUE(plain->Validate());
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
}

// A list whose line 0 is a real choice: what the popup shows first is no choice until the
// user makes it, and then it is one, line 0 included.
TEST_F(PopupTest, ARequiredPopupAcceptsItsFirstLineOnceChosen)
{
    const std::unique_ptr<NimStringList> months = ReadList("Month\nJanuary\nFebruary\nMarch\n>END");
    Constraint required("MNTH", Constraint::kFlagRequired, 0, 0);
    // The flags are 0, so either caption from the script gives way to January, and neither may
    // count as a choice.
    for (const char* caption : { "_", "Choose a month" }) {
        SCOPED_TRACE(caption);
        NimPopup* popup
            = MakePopup(std::string("MNTH 10 10 80 15 3070 8770 0 ") + caption, *months);
        popup->SetConstraint(&required);
        EXPECT_EQ(popup->GetText(), "January");
        EXPECT_FALSE(popup->Validate());

        ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) { Click(menu, 0); }));
        EXPECT_EQ(popup->GetText(), "January");
        // The failed check above left a box in the list, which would spoil the count below.
        MessageBox::ClearShown();
        EXPECT_TRUE(popup->Validate());
        EXPECT_TRUE(MessageBox::ShownBoxes().empty());

        // The page refilled with what it shows keeps the choice; a new list forgets it.
        popup->SetValueText("January");
        EXPECT_TRUE(popup->Validate());
        // The same lines are filled in again, so it is the refill itself that forgets the choice,
        // not a difference in content.
        popup->FillFromList(*months);
        EXPECT_FALSE(popup->Validate());
        // A refill with another line of the record is a choice made earlier.
        popup->SetValueText("March");
        EXPECT_TRUE(popup->Validate());
    }
}

TEST_F(PopupTest, TheScriptsMessageNamesTheListAndIsNoFormat)
{
    // Entry 7 replaces the text of the required message and entry 2 its title. Only the first %s
    // is filled with the list's name and %% becomes %. The later %d, %n and %s come through as
    // plain characters, so the script's text never acts as a format string. The blank after each
    // number stays part of the text.
    std::string table = "CNST ENGL\n7 Pick from %s, 100%% sure (%d %n %s)\n2 Missing\n>END";
    NimStrStream in(table);
    DefineStringTable(in);
    Constraint required("CTRY", Constraint::kFlagRequired, 0, 0);
    NimPopup* popup = MakeCountry();
    popup->SetConstraint(&required);

    EXPECT_FALSE(popup->Validate());
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(MessageBox::ShownBoxes()[0].text, " Pick from Country, 100% sure (%d %n %s)");
    EXPECT_EQ(MessageBox::ShownBoxes()[0].caption, " Missing");
}

TEST_F(PopupTest, OnlyTheLeftButtonOfAPopupWithACommandOpensTheMenu)
{
    NimPopup* popup = MakeCountry();
    // The second number after the size is the command. With 0 there the popup is disabled, and a
    // press on it opens nothing.
    NimPopup* disabled = MakePopup("CTRY 10 10 100 15 3026 0 0 Click to Select", *country);
    ShowWindow();
    window->events.clear();

    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(WhileMenuOpen(*disabled, [](ColumnMenu&) {}));
    EXPECT_FALSE(WhileMenuOpen(
        *popup, [](ColumnMenu&) {}, Qt::RightButton));
    EXPECT_TRUE(window->events.empty());
}

TEST_F(PopupTest, ABlankLineIsNeverAChoice)
{
    Constraint required("CTRY", Constraint::kFlagRequired, 0, 0);
    // With flag 4 the choice replaces the script's caption by an empty one, so the check has to
    // refuse blank text and not just the caption the popup began with.
    for (const char* flags : { "0", "4" }) {
        SCOPED_TRACE(flags);
        NimPopup* popup = MakeCountry(flags);
        popup->SetConstraint(&required);
        ShowWindow();
        // The blank top line, chosen with the keyboard as a user leaves it.
        ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) {
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        }));
        EXPECT_EQ(popup->GetText(), "");
        MessageBox::ClearShown();
        EXPECT_FALSE(popup->Validate());
        EXPECT_EQ(MessageBox::ShownBoxes().size(), 1u);
        // Stored values that are empty, a lone underscore or only blanks all stand for no choice.
        for (const char* stored : { "", "_", "  " }) {
            popup->SetValueText(stored);
            EXPECT_FALSE(popup->Validate()) << "refilled with '" << stored << "'";
        }
        popup->SetValueText("Canada");
        EXPECT_TRUE(popup->Validate());
    }
}

// Pages are built again after a restart or a change of language, then refilled from what was
// stored: a choice of line 0 made then is still a choice.
TEST_F(PopupTest, AStoredChoiceOfTheFirstLineSurvivesARebuiltPage)
{
    const std::unique_ptr<NimStringList> months = ReadList("Month\nJanuary\nFebruary\n>END");
    Constraint required("MNTH", Constraint::kFlagRequired, 0, 0);
    NimPopup* rebuilt = MakePopup("MNTH 10 10 80 15 3070 8770 0 _", *months);
    rebuilt->SetConstraint(&required);
    // The page has not been shown yet, so January can only come from an earlier session and counts
    // as a choice even though it equals what the popup shows by itself.
    rebuilt->SetValueText("January");
    EXPECT_TRUE(rebuilt->Validate());

    // Once on show, the page refilled with what it showed untouched is no choice.
    NimPopup* seen = MakePopup("MNTH 10 40 80 15 3071 8771 0 _", *months);
    seen->SetConstraint(&required);
    ShowWindow();
    // The same refill on a page already on show gives back the untouched first line, which the
    // user never picked.
    seen->SetValueText("January");
    EXPECT_FALSE(seen->Validate());
    // The script's own caption is never a stored choice.
    NimPopup* captioned = MakePopup("MNTH 10 70 80 15 3072 8772 4 Pick one", *months);
    // Hidden, the popup is in the position of one on a page not yet shown, where a refill with its
    // own text would count. The script's caption has to be refused even so.
    captioned->hide();
    captioned->SetConstraint(&required);
    captioned->SetValueText("Pick one");
    EXPECT_FALSE(captioned->Validate());
}

TEST_F(PopupTest, APopupIsNeverDrawnAsTheDefaultButton)
{
    // A popup in a dialog, beside the dialog's default button.
    QDialog dialog;
    dialog.resize(640, 460);
    // Default buttons are managed by a dialog, so the window has to sit inside one for this test.
    window->setParent(&dialog);
    NimPopup* popup = MakeCountry();
    auto* other = new QPushButton(QStringLiteral("OK"), window.get());
    other->move(10, 400);
    other->setDefault(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // In a dialog Qt can hand the default mark to a push button when it gains focus, so the popup
    // is checked after focus, after a choice and after losing focus.
    popup->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(popup->isDefault());
    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) { Click(menu, 2); }));
    EXPECT_EQ(popup->GetText(), "Canada");
    EXPECT_FALSE(popup->isDefault());
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(popup->isDefault());
    EXPECT_TRUE(other->isDefault());
    // Takes the window back from the dialog, which would otherwise delete it on leaving this
    // scope; the fixture's unique_ptr would then delete it a second time.
    window->setParent(nullptr);
}

TEST_F(PopupTest, AScreenReaderReadsItAsAComboBoxWithItsChoices)
{
    NimPopup* popup = MakeCountry();
    popup->setAccessibleName(QStringLiteral("Country"));
    ShowWindow();
    elements::RefreshAccessibility(popup);
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(popup);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), "Country");
    const QStringList actions = combo->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));

    ASSERT_EQ(combo->childCount(), 1);
    QAccessibleInterface* list = combo->child(0);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_TRUE(list->state().offscreen) << "a closed menu is not on show";
    // Every item of the menu and its sub-menus, in the list's order.
    QStringList items;
    // The list is flat: items of sub-menus appear in place, and the group entries themselves are
    // left out. The blank first item is there with an empty name.
    for (int i = 0; i < list->childCount(); ++i)
        items << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(items,
        QStringList({ "", "United States", "Canada", "United Kingdom", "Albania", "Australia",
            "Austria", "Chile", "China", "Not Listed" }));

    // The menu is a popup menu; the combo is expanded while it is open.
    bool expanded = false;
    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) {
        // Read while the menu is open and checked afterwards, because the state goes back once the
        // menu closes.
        expanded = combo->state().expanded && !list->state().offscreen;
        QAccessibleInterface* open = QAccessible::queryAccessibleInterface(&menu);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->role(), QAccessible::PopupMenu);
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Down);
        // Two Downs highlight United States, child 1 of the open menu. The third Down moves on to
        // Canada, which Return then chooses.
        EXPECT_EQ(open->focusChild(), open->child(1));
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
    }));
    EXPECT_TRUE(expanded);
    EXPECT_FALSE(combo->state().expanded);

    // The choice is read as the value and as the list's one selected item.
    EXPECT_EQ(combo->text(QAccessible::Value), "Canada");
    QStringList selected;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->state().selected)
            selected << list->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(selected, QStringList({ "Canada" }));
    // A refill is read the same way.
    popup->SetValueText("Chile");
    EXPECT_TRUE(list->child(7)->state().selected);
}

// Qt tells only a screen reader that listens; on a private X server and bus one does.
TEST_F(PopupTest, AScreenReaderHearsTheEntryTheMenuHighlights)
{
    if (!testsupport::ScreenReaderListens())
        GTEST_SKIP() << "no screen reader's bus: run under tests/app/screen/a11y-bus-run.sh";
    NimPopup* popup = MakeCountry();
    ShowWindow();
    QStringList focused;
    ASSERT_TRUE(WhileMenuOpen(*popup, [&](ColumnMenu& menu) {
        // Installed only once the menu is open, so the focus changes that came with opening it are
        // not collected.
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            // A menu entry is not a QObject of its own, so its event carries no object. That test
            // keeps out focus events sent for whole widgets.
            if (event->type() == QAccessible::Focus && !event->object())
                FocusedNames() << event->accessibleInterface()->text(QAccessible::Name);
        });
        FocusedNames().clear();
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Down);
        // Removed before the menu closes, so that the focus returning to the popup is not heard.
        QAccessible::installUpdateHandler(nullptr);
        focused = FocusedNames();
    }));
    EXPECT_EQ(focused, QStringList({ "", "United States" }));
}

} // namespace
