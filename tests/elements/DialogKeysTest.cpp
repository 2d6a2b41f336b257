/*
 * Checks the keyboard and mouse behaviour of a page of controls: its default button, the ring that
 * arrow and Tab keys move through, and the right-button presses it keeps from its window. The
 * fixture shows a real active window, because focus and key delivery depend on it. Focus order
 * follows the order in which the controls are created, so the sequence in SetUp is part of what
 * the tests expect. A button outside the page serves to show that the focus never leaves it.
 */
#include "elements/NimBasicWindow.h"
#include "elements/NimRegPage.h"

#include "ElementFixtures.h"
#include "script/NimStrStream.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace elementtest;

/// A shown, active window with one page: a caption, an edit and three buttons, and a button
/// of the window itself after the page.
class DialogKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TestWindow>();
        page = MakeElement<NimRegPage>("-PG1 0 0 640 400 0 Keys\n", window.get());
        // The caption takes no focus, so the ring is edit, one, two, three.
        caption = new TestLabel(page, "-CAP", "Name");
        edit = new TestEdit(page, "FNAM", "Jo");
        one = new TestButton(page, "-ONE", 1, "One");
        two = new TestButton(page, "-TWO", 2, "Two");
        three = new TestButton(page, "-THR", 3, "Three");
        caption->SetBounds({ 10, 10, 100, 30 });
        edit->SetBounds({ 110, 10, 300, 30 });
        one->SetBounds({ 10, 50, 100, 80 });
        two->SetBounds({ 110, 50, 200, 80 });
        three->SetBounds({ 210, 50, 300, 80 });
        // Comes after the page in the window's focus chain, so focus that did not wrap would land
        // here.
        outside = new QPushButton("Outside", window.get());
        outside->setGeometry(10, 420, 100, 30);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The focus widget of the whole application, which is null while no window is active.
    QWidget* Focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<TestWindow> window;
    NimRegPage* page = nullptr;
    TestLabel* caption = nullptr;
    TestEdit* edit = nullptr;
    TestButton* one = nullptr;
    TestButton* two = nullptr;
    TestButton* three = nullptr;
    QPushButton* outside = nullptr;
};

TEST_F(DialogKeysTest, RestoreDefaultButtonRepeatsTheDefaultAndFocusesTheFirstTabStop)
{
    page->MakeDefaultButton(two);
    EXPECT_TRUE(two->isDefault());
    EXPECT_EQ(page->DefaultButton(), two);

    // Changes the default behind the page's back, as Qt may also do when focus moves. The page
    // still remembers two and must put it back.
    one->setDefault(true);
    three->setFocus();
    page->RestoreDefaultButton();
    EXPECT_TRUE(two->isDefault());
    EXPECT_FALSE(one->isDefault());
    EXPECT_EQ(Focused(), edit);

    // A disabled or hidden control is no tab stop.
    edit->setEnabled(false);
    page->RestoreDefaultButton();
    EXPECT_EQ(Focused(), one);
}

TEST_F(DialogKeysTest, AButtonWithoutControlIdentifierCannotBecomeTheDefault)
{
    // The identifier 0 is the point here: the page refuses such a button, and its default remains
    // unset.
    auto* plain = new TestButton(page, "-PLN", 0, "Plain");
    plain->SetBounds({ 310, 50, 400, 80 });
    page->MakeDefaultButton(plain);
    EXPECT_EQ(page->DefaultButton(), nullptr);
    EXPECT_FALSE(plain->isDefault());

    page->MakeDefaultButton(three);
    delete three;
    // The fixture's pointer would otherwise refer to the button just deleted.
    three = nullptr;
    EXPECT_EQ(page->DefaultButton(), nullptr);
    page->RestoreDefaultButton(); // must not reach the deleted button
    EXPECT_EQ(Focused(), edit);
}

TEST_F(DialogKeysTest, EnterPressesTheDefaultButton)
{
    page->MakeDefaultButton(two);
    QSignalSpy clicked(two, &QPushButton::clicked);
    // Focus rests on the edit, so the click can only come from the page handling Return.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(DialogKeysTest, ArrowsStepTheFocusAmongThePageControlsAndWrapInsideIt)
{
    one->setFocus();
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Focused(), two);
    QTest::keyClick(Focused(), Qt::Key_Right);
    EXPECT_EQ(Focused(), three);
    // Past the last control of the page the focus comes round to its first, not outside.
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Focused(), edit);
    // Steps back over the same edge: from the first control, Up goes to the last.
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_EQ(Focused(), three);
    QTest::keyClick(Focused(), Qt::Key_Left);
    EXPECT_EQ(Focused(), two);
}

TEST_F(DialogKeysTest, AnEditKeepsLeftAndRightButPassesUpAndDown)
{
    edit->setFocus();
    // The text Jo has two characters, so the cursor stands at its end and Left moves it to 1
    // without moving the focus.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(Focused(), edit);
    EXPECT_EQ(edit->cursorPosition(), 1);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(Focused(), one);
}

TEST_F(DialogKeysTest, TabAndShiftTabMoveTheFocus)
{
    edit->setFocus();
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), one);
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), two);
    // Qt reports Shift with Tab as Key_Backtab, so the test sends that key together with the
    // modifier.
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), one);

    three->setFocus();
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), edit);
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), three);
}

TEST_F(DialogKeysTest, EscapeLeavesThePageShown)
{
    edit->setFocus();
    // A stock QDialog hides itself on Escape, which would leave the user without the page.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible());
}

TEST_F(DialogKeysTest, RightButtonPressesStopAtPagesAndGroupWindowsAndOpenNoMenu)
{
    // Spans 400 to 600 across and 405 to 455 down, just below the page, which ends at 400. It is a
    // child of the window, so its presses would go there next.
    auto* group = MakeElement<NimBasicWindow>("GRUP 400 405 200 50 9", window.get());
    // Clicks go in at the native window, so Qt finds the widget under the point and passes
    // unhandled presses up to its parents.
    auto click = [this](Qt::MouseButton button, QPoint at) {
        QTest::mouseClick(window->windowHandle(), button, {}, at);
    };

    // On the window itself both arrive, so their absence below means something.
    click(Qt::RightButton, QPoint(300, 440));
    ASSERT_EQ(window->rightPresses, 1);
    ASSERT_EQ(window->contextMenus, 1);

    // Free page area, since the buttons end at 80.
    click(Qt::RightButton, page->mapTo(window.get(), QPoint(400, 200)));
    click(Qt::RightButton, group->mapTo(window.get(), QPoint(100, 25)));
    // Still the one press from the control click above.
    EXPECT_EQ(window->rightPresses, 1);
    EXPECT_EQ(window->contextMenus, 1);

    // A menu asked for by keyboard comes without a mouse press, so stopping presses alone would
    // not hold it back.
    QContextMenuEvent menu(
        QContextMenuEvent::Keyboard, QPoint(5, 5), page->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(page, &menu);
    EXPECT_EQ(window->contextMenus, 1);

    // Other buttons are not theirs to keep.
    click(Qt::LeftButton, page->mapTo(window.get(), QPoint(400, 200)));
    click(Qt::LeftButton, group->mapTo(window.get(), QPoint(100, 25)));
    EXPECT_EQ(window->leftPresses, 2);
}

TEST_F(DialogKeysTest, TheControlsOfAGroupWindowJoinThePageRing)
{
    // Created on the page after the three buttons, so the ring becomes edit, one, two, three, a,
    // b.
    auto* group = MakeElement<NimBasicWindow>("GRUP 10 100 300 100 9", page);
    auto* a = new TestButton(group, "grpa", 21, "A");
    auto* b = new TestButton(group, "grpb", 22, "B");
    a->SetBounds({ 0, 0, 50, 30 });
    b->SetBounds({ 60, 0, 110, 30 });

    a->setFocus();
    QTest::keyClick(Focused(), Qt::Key_Right);
    EXPECT_EQ(Focused(), b);
    // From b, the last control, the focus wraps to the edit on the page, not to a within the
    // group.
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Focused(), edit);
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_EQ(Focused(), b);
    QTest::keyClick(Focused(), Qt::Key_Left);
    EXPECT_EQ(Focused(), a);
    // Leaves the group backwards, to the page control created just before it.
    QTest::keyClick(Focused(), Qt::Key_Left);
    EXPECT_EQ(Focused(), three);
}

} // namespace
