/*
 * Checks what a screen reader gets from the form's controls, and how the keyboard focus moves
 * between them and returns to a window. Interface refreshes a widget's accessibility and hands
 * back Qt's view of it, through which the tests read states and trigger actions. EventRecorder
 * hooks Qt's update handler to count the changes announced. The later tests compare TabOrder with
 * tables of control positions and check that KeepActive brings a window back with its focus after
 * a dialog closes.
 */
#include "elements/Accessibility.h"
#include "elements/FocusChain.h"
#include "elements/NimEdit.h"
#include "elements/NimGroupWindow.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"
#include "elements/WindowActivation.h"

#include "ButtonFixtures.h"
#include "support/ScreenReaderBus.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace buttontest;

/// What Qt would hand to the screen reader, kept for the test to read.
class EventRecorder {
public:
    struct Seen {
        QObject* object;
        QAccessible::Event type;
        // True only for a state change that involves the checked flag; other events are recorded
        // with false.
        bool checkedChanged;
    };
    EventRecorder()
    {
        // The list is static and so outlives each recorder, which makes it necessary to empty it
        // before a new recording.
        Events().clear();
        // Qt takes a plain function pointer here, so the lambda can't capture the recorder and
        // writes to the static list instead.
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            bool checked = false;
            // The cast is valid for this type of event alone, so the type is tested first.
            if (event->type() == QAccessible::StateChanged)
                checked = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
            Events().push_back({ event->object(), event->type(), checked });
        });
    }
    ~EventRecorder() { QAccessible::installUpdateHandler(nullptr); }

    // Counts the checked changes of one object. A result of 1 means the change was announced
    // exactly once, neither missed nor repeated.
    int CheckedChanges(QObject* object) const
    {
        int n = 0;
        for (const Seen& seen : Events())
            n += seen.object == object && seen.checkedChanged ? 1 : 0;
        return n;
    }
    static std::vector<Seen>& Events()
    {
        static std::vector<Seen> events;
        return events;
    }
};

// Refreshes before each query, so tests call this again after an action instead of holding on to
// an earlier interface.
QAccessibleInterface* Interface(QWidget* widget)
{
    elements::RefreshAccessibility(widget);
    return QAccessible::queryAccessibleInterface(widget);
}

class AccessibilityTest : public ButtonPageTest {
protected:
    // Builds two toggles inside a group, and a lone toggle and a state button directly on the
    // page. The group's members are made before EndGroup is called.
    void MakeToggles()
    {
        group = Make<NimGroupWindow>("FNDS 98 368 300 80 3329 257 rest", page);
        personal = Make<PimToggleButton>("rbtp 5 5 11 11 3330 0 1 YEL Personal", group);
        company = Make<PimToggleButton>("rbtc 5 25 11 11 3331 0 1 YEL Company", group);
        group->EndGroup();
        news = Make<PimToggleButton>("INF1 10 10 11 11 3335 0 512 YEL 1", page);
        state = Make<NimStateButton>("NEWS 10 40 300 20 3100 0 0 News", page, 1);
    }

    // All null until MakeToggles runs, so a test has to call it before using them.
    NimGroupWindow* group = nullptr;
    PimToggleButton* personal = nullptr;
    PimToggleButton* company = nullptr;
    PimToggleButton* news = nullptr;
    NimStateButton* state = nullptr;
};

TEST_F(AccessibilityTest, TogglesAreCheckableAndActOnToggleOrPress)
{
    MakeToggles();
    for (QWidget* w : std::vector<QWidget*> { personal, company, news, state }) {
        QAccessibleInterface* iface = Interface(w);
        ASSERT_NE(iface, nullptr);
        EXPECT_TRUE(iface->state().checkable);
        const QStringList actions = iface->actionInterface()->actionNames();
        EXPECT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()));
        EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));
    }
    // A screen reader's Toggle does what the space bar does: a check box flips, a member of
    // a group is chosen.
    Interface(news)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(news->GetValue(), 1);
    EXPECT_TRUE(Interface(news)->state().checked);
    Interface(company)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(company->GetValue(), 1);
    // The two members exclude each other, so choosing company must leave personal cleared.
    EXPECT_EQ(personal->GetValue(), 0);
    Interface(state)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(state->isChecked());
}

// Qt tells only a screen reader that listens; on a private X server and bus one does.
TEST_F(AccessibilityTest, AScreenReaderHearsEveryChangeOfAToggle)
{
    if (!testsupport::ScreenReaderListens())
        GTEST_SKIP() << "no screen reader's bus: run under tests/app/screen/a11y-bus-run.sh";
    MakeToggles();
    // Called only for its effect: each widget is refreshed before the recorder exists, so nothing
    // this sets off is counted.
    for (QWidget* w : std::vector<QWidget*> { personal, company, news, state })
        Interface(w);
    EventRecorder recorder;
    news->setFocus();
    QTest::keyClick(news, Qt::Key_Space);
    EXPECT_EQ(news->GetValue(), 1);
    EXPECT_EQ(recorder.CheckedChanges(news), 1);

    // The arrows move the choice: one member ticked, the other cleared, and both said.
    personal->setFocus();
    // The arrow key must start from a ticked personal; otherwise clearing it would be no change
    // and there would be nothing to announce.
    ASSERT_EQ(personal->GetValue(), 1);
    QTest::keyClick(personal, Qt::Key_Down);
    EXPECT_EQ(company->GetValue(), 1);
    EXPECT_EQ(recorder.CheckedChanges(company), 1);
    EXPECT_EQ(recorder.CheckedChanges(personal), 1);

    state->setFocus();
    QTest::keyClick(state, Qt::Key_Space);
    EXPECT_TRUE(state->isChecked());
    EXPECT_EQ(recorder.CheckedChanges(state), 1);
}

TEST_F(AccessibilityTest, OnlyATextFieldsEditorHasTheFocusAndUpOrDownKeepIt)
{
    ElementLine firstLine = LineOf(Keyword::Edit, "FNAM 10 10 200 20 _");
    // The flag is set on the parsed line before the field is built from it, which is why this
    // field is constructed directly while the others go through Make.
    firstLine.groupStart = true;
    auto* first = new NimEdit(firstLine, page);
    auto* second = Make<NimEdit>("LNAM 10 40 200 20 _", page);
    auto* notes = Make<NimEdit>("NOTE 10 70 300 80 _", page);
    (void)second;

    first->Editor()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focused(), first->Editor());
    // The outer field must not claim the focus or offer to take it, or a screen reader would meet
    // two objects for one text field.
    EXPECT_FALSE(Interface(first)->state().focused);
    EXPECT_FALSE(Interface(first)->state().focusable);
    EXPECT_TRUE(Interface(first->Editor())->state().focused);

    for (Qt::Key key : { Qt::Key_Down, Qt::Key_Up, Qt::Key_Down }) {
        QTest::keyClick(Focused(), key);
        EXPECT_EQ(Focused(), first->Editor()) << "a line has nothing above or below";
    }
    // The page's arrow keys still step among the other controls.
    notes->Editor()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Focused(), notes->Editor()) << "a text of several lines keeps its own Down";
}

// The places are in the order the controls are created, and expected lists indexes into them in
// the order Tab should visit. In the last case, control 0 at y 130 lies between controls 1 and 2
// at y 124 and 154. Sorting by height alone would give 1, 0, 2, 3, but the left column is finished
// first, which gives 1, 2, 0, 3.
struct OrderCase {
    const char* name;
    std::vector<QRect> places;
    std::vector<int> expected;
};

// The survey page: two columns of controls side by side, two check boxes under both.
const std::vector<OrderCase> kOrderCases = {
    { "columns are read one after the other",
        { { 184, 120, 196, 20 }, { 184, 148, 196, 20 }, { 184, 176, 196, 20 }, { 404, 120, 11, 11 },
            { 404, 142, 11, 11 }, { 404, 164, 11, 11 }, { 24, 276, 11, 11 }, { 24, 300, 11, 11 } },
        { 0, 1, 2, 3, 4, 5, 6, 7 } },
    // A field across both halves makes the page one of rows.
    { "rows joined by a wide field are read row by row",
        { { 140, 118, 180, 20 }, { 460, 118, 160, 20 }, { 140, 144, 480, 20 },
            { 140, 196, 180, 20 }, { 460, 196, 160, 20 } },
        { 0, 1, 2, 3, 4 } },
    // A control beside a column is no column of its own.
    { "a lone control below a field is read in its row",
        { { 110, 10, 190, 20 }, { 10, 50, 90, 30 }, { 110, 50, 90, 30 }, { 210, 50, 90, 30 } },
        { 0, 1, 2, 3 } },
    { "a column beside another follows it",
        { { 340, 130, 284, 20 }, { 24, 124, 11, 11 }, { 24, 154, 11, 11 }, { 340, 176, 100, 20 } },
        { 1, 2, 0, 3 } },
};

TEST(TabOrderTest, FollowsEachColumnDownWhereThePageHasColumns)
{
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        // Never shown, since the positions alone decide the order. The first three cases expect
        // the order of creation, so only the last one would catch a TabOrder that simply returned
        // the children as they were made.
        QWidget container;
        container.resize(640, 460);
        std::vector<QWidget*> controls;
        for (const QRect& place : c.places) {
            auto* edit = new QLineEdit(&container);
            edit->setGeometry(place);
            controls.push_back(edit);
        }
        std::vector<QWidget*> expected;
        for (int i : c.expected)
            expected.push_back(controls[std::size_t(i)]);
        EXPECT_EQ(elements::TabOrder(container), expected);
    }
}

TEST(WindowActivationTest, TheWindowComesBackActiveWithItsFocusAfterADialogGoes)
{
    QWidget window;
    window.resize(300, 200);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 40);
    // Set up before the window is shown, because the window is expected to be active from its
    // first appearance.
    elements::KeepActive(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "active as soon as it is shown";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Puts the focus on the field created second, so a window that merely went back to its first
    // field would fail the check below.
    second->setFocus();
    (void)first;

    // The second round shows that the window comes back after each dialog and not just after the
    // first.
    for (int round = 0; round < 2; ++round) {
        QDialog dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.hide();
        // Activation arrives through events some time after the dialog hides, so this waits up to
        // two seconds instead of checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 2000));
        EXPECT_EQ(QApplication::focusWidget(), second);
    }
}

} // namespace
