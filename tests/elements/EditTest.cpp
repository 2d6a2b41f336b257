/*
 * Runs the edit element against real Qt widgets: built from script lines, built by the program,
 * filled and read back, and driven by focus and keys. Script edits go through one helper that
 * parses a line and hands the result to the constructor, so the height in the line decides which
 * Qt editor stands behind the element. The focus tests share a shown, active window that logs the
 * events its children send up. They clear that log before the step under test, so each expected
 * list holds what that step caused.
 */
#include "elements/NimEdit.h"

#include "ElementFixtures.h"
#include "script/NimStrStream.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace elementtest;

using RecordingWindow = EventWindow;

NimEdit* MakeEdit(NimWind* parent, const std::string& line, std::uint32_t defaultFlags = 0,
    bool groupStart = false)
{
    ElementLine arguments = LineOf(Keyword::Edit, line);
    // These two values are not part of the line's text, so they are put on the parsed line before
    // the constructor takes it.
    arguments.defaultFlags = defaultFlags;
    arguments.groupStart = groupStart;
    return new NimEdit(arguments, parent);
}

// One script line and what must come of it; PrintTo makes a failing case show its line instead of
// raw bytes.
struct ScriptCase {
    const char* line;
    // Left, top, right and bottom, while the line gives position and size: "10 20 200 15" becomes
    // 10, 20, 10 + 200 = 210 and 20 + 15 = 35.
    NimRect bounds;
    bool multiLine;
    std::string text;
    friend void PrintTo(const ScriptCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }
};

class EditScriptTest : public ::testing::TestWithParam<ScriptCase> { };

TEST_P(EditScriptTest, ReadsItsArgumentsAndTakesSeveralLinesAbove24)
{
    const ScriptCase& c = GetParam();
    auto window = std::make_unique<TestWindow>();
    NimEdit* edit = MakeEdit(window.get(), c.line);

    EXPECT_EQ(edit->GetTag(), FieldTag("FNAM"));
    EXPECT_EQ(edit->GetBounds(), c.bounds);
    EXPECT_EQ(edit->GetControlID(), 1);
    EXPECT_EQ(edit->GetParent(), window.get());
    EXPECT_EQ(edit->IsMultiLine(), c.multiLine);
    // A qobject_cast gives null for the wrong class, so this pair demands exactly the one editor
    // that fits the height.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(edit->Editor()) != nullptr, c.multiLine);
    EXPECT_EQ(qobject_cast<QLineEdit*>(edit->Editor()) != nullptr, !c.multiLine);
    // The editor's geometry is relative to the element, so equality with rect() means it fills the
    // element from its corner.
    EXPECT_EQ(edit->Editor()->geometry(), edit->rect());
    EXPECT_EQ(edit->GetValueText(), c.text);
}

// Heights 24 and 25 stand on either side of the limit. Trailing blanks are kept but the line end
// is dropped, a lone "_" means no text while "_x" is ordinary text, and the 104 letters of the
// last case are cut to 98.
INSTANTIATE_TEST_SUITE_P(Cases, EditScriptTest,
    ::testing::Values(ScriptCase { "FNAM 10 20 200 15 Jo", { 10, 20, 210, 35 }, false, "Jo" },
        ScriptCase { "FNAM 10 20 200 24 Jo Smith  ", { 10, 20, 210, 44 }, false, "Jo Smith  " },
        ScriptCase { "FNAM 10 20 200 25 Jo\r\n", { 10, 20, 210, 45 }, true, "Jo" },
        ScriptCase { "FNAM 0 0 300 60 _", { 0, 0, 300, 60 }, true, "" },
        ScriptCase { "FNAM 0 0 300 15 _x", { 0, 0, 300, 15 }, false, "_x" },
        ScriptCase { "FNAM 0 0 300 15 "
                     "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"
                     "yzabcdefghijklmnopqrstuvwxyz",
            { 0, 0, 300, 15 }, false,
            "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcd"
            "efghijklmnopqrst" }));

// With nothing after the height, the reader must consume the line end and stop there; reading on
// for a text would swallow the next element's keyword.
TEST(EditScript, AnEditWithoutTextLeavesTheNextKeywordLineAlone)
{
    auto window = std::make_unique<TestWindow>();
    std::string script = "FNAM 10 20 200 15\n>EDIT LNAM 10 40 200 15 Smith\n";
    NimStrStream in(script);
    LineReader reader;
    auto* edit = new NimEdit(reader.Read(Keyword::Edit, in), window.get());
    EXPECT_EQ(edit->GetValueText(), "");
    EXPECT_EQ(in.Peek(), '>');

    // Here the input ends straight after the last number; that counts as an empty text and must
    // not put the stream into its failed state.
    std::string last = "FNAM 10 20 200 15";
    NimStrStream end(last);
    auto* atEnd = new NimEdit(reader.Read(Keyword::Edit, end), window.get());
    EXPECT_EQ(atEnd->GetValueText(), "");
    EXPECT_FALSE(end.fail());
}

struct EdgeCase {
    std::uint32_t defaultFlags;
    int height;
    bool sunken;
};

// Heights 15 and 40 give both kinds of editor, and 0x8000 is there to show that another bit
// neither removes the edge nor restores it.
TEST(EditScript, HasASunkenEdgeUnlessTheDefaultFlagsHold0x2000)
{
    const EdgeCase cases[] = {
        { 0, 15, true },
        { NimWind::kFlagNoBorder, 15, false },
        { 0, 40, true },
        { NimWind::kFlagNoBorder | 0x8000, 40, false },
        { 0x8000, 15, true },
    };
    auto window = std::make_unique<TestWindow>();
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.defaultFlags << " height " << c.height);
        NimEdit* edit = MakeEdit(
            window.get(), "FNAM 0 0 100 " + std::to_string(c.height) + " x", c.defaultFlags);
        EXPECT_EQ(edit->GetFlags(), c.defaultFlags);
        // LineEdit() is null for a multi-line edit, which picks the check: the two Qt classes
        // report their frames through different calls.
        if (QLineEdit* line = edit->LineEdit())
            EXPECT_EQ(line->hasFrame(), c.sunken);
        else
            EXPECT_EQ(edit->PlainTextEdit()->frameShape() != QFrame::NoFrame, c.sunken);
    }
}

TEST(EditScript, TheFirstEditOfAPageStartsAGroup)
{
    auto window = std::make_unique<TestWindow>();
    NimEdit* first = MakeEdit(window.get(), "FNAM 0 0 100 15 a", 0, true);
    NimEdit* second = MakeEdit(window.get(), "LNAM 0 20 100 15 b", 0, false);
    EXPECT_TRUE(first->IsGroupStart());
    // The mark is also a property of the inner editor. An unset property reads as false, so the
    // second edit passes with or without one.
    EXPECT_TRUE(first->Editor()->property(NimEdit::kGroupStartProperty).toBool());
    EXPECT_FALSE(second->IsGroupStart());
    EXPECT_FALSE(second->Editor()->property(NimEdit::kGroupStartProperty).toBool());
    // The group style is no element flag: it is not recorded or tested anywhere as one.
    EXPECT_EQ(first->GetFlags(), 0u);
}

struct ProgramCase {
    std::uint32_t flags;
    bool groupStart;
};

// Unlike a script edit, this one ignores both its height, 65 - 5 = 60 and so above 24, and the
// no-border flag; only the group-start bit has an effect here.
TEST(EditByProgram, IsOneLineWithAnEdgeAndTakesTheGroupStartFromItsFlags)
{
    const ProgramCase cases[] = {
        { 0, false },
        { NimWind::kFlagGroupStart, true },
        { NimWind::kFlagNoBorder, false },
        { NimWind::kFlagNoBorder | NimWind::kFlagGroupStart, true },
    };
    auto window = std::make_unique<TestWindow>();
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        auto* edit = new NimEdit(window.get(), FieldTag("_CAL"), { 5, 5, 205, 65 }, 2105, c.flags);
        ASSERT_NE(edit->LineEdit(), nullptr) << "tall, but made by the program";
        EXPECT_TRUE(edit->LineEdit()->hasFrame());
        EXPECT_EQ(edit->IsGroupStart(), c.groupStart);
        EXPECT_EQ(edit->GetControlID(), 2105);
        EXPECT_EQ(edit->GetTag(), FieldTag("_CAL"));
        EXPECT_EQ(edit->GetBounds(), (NimRect { 5, 5, 205, 65 }));
        EXPECT_EQ(edit->GetParent(), window.get());
    }
}

TEST(EditText, KeepsTheCodePageAndTheRecordLineEnds)
{
    auto window = std::make_unique<TestWindow>();
    NimEdit* line = MakeEdit(window.get(), "CITY 0 0 100 15 _");
    NimEdit* lines = MakeEdit(window.get(), "COMM 0 20 300 60 _");

    // The record holds one byte per character, so 0xFC must become U+00FC in the widget and turn
    // back into the same single byte.
    line->SetValueText("M\xFCnchen");
    EXPECT_EQ(line->LineEdit()->text(), QString::fromUtf8("M\u00FCnchen"));
    EXPECT_EQ(line->GetValueText(), "M\xFCnchen");
    // The limit leaves one place unused, as for a terminator: 4 yields three characters.
    EXPECT_EQ(line->GetValueText(4), "M\xFCn");

    // Qt keeps a bare line feed between lines while the record wants CR LF, so both directions
    // have to convert.
    lines->SetValueText("First line\r\nSecond line");
    EXPECT_EQ(lines->PlainTextEdit()->toPlainText(), QString("First line\nSecond line"));
    EXPECT_EQ(lines->GetValueText(), "First line\r\nSecond line");
}

/// A shown, active window with two single-line edits and a multi-line one.
class EditFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<RecordingWindow>();
        first = MakeEdit(window.get(), "FNAM 10 10 200 20 Alexandra");
        second = MakeEdit(window.get(), "LNAM 10 40 200 20 Smith");
        notes = MakeEdit(window.get(), "NOTE 10 70 300 80 _");
        // The text of a script line stops at the line end, so a value of two lines has to be set
        // afterwards.
        notes->SetValueText("one\r\ntwo");
        window->show();
        window->activateWindow();
        // Qt moves the keyboard focus only within an active window. A failed assertion here also
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The focus is placed before the log is cleared, so each test begins with the first edit
        // focused and no events recorded.
        first->Editor()->setFocus(Qt::OtherFocusReason);
        window->events.clear();
    }

    // Picks the leave events out of the log, so other events that reach the window do not disturb
    // the comparisons.
    std::vector<Event> EditLeftEvents() const
    {
        std::vector<Event> left;
        for (const Event& e : window->events) {
            if (e.code == evEditLeft)
                left.push_back(e);
        }
        return left;
    }

    std::unique_ptr<RecordingWindow> window;
    NimEdit* first = nullptr;
    NimEdit* second = nullptr;
    NimEdit* notes = nullptr;
};

TEST_F(EditFocusTest, GainingTheFocusSelectsTheWholeText)
{
    QTest::keyClick(first->Editor(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second->Editor());
    EXPECT_EQ(second->LineEdit()->selectedText(), "Smith");

    // Not only by Tab: the program's focus selects it all the same.
    notes->Editor()->setFocus(Qt::OtherFocusReason);
    // Qt returns the break between two selected blocks as U+2029, not as a line feed.
    EXPECT_EQ(notes->PlainTextEdit()->textCursor().selectedText(), QString("one\u2029two"));
    second->SetValueText("Jones");
    second->Editor()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(second->LineEdit()->selectedText(), "Jones");
}

TEST_F(EditFocusTest, LosingTheFocusCollapsesTheSelectionAndAnnouncesEditLeft)
{
    // The focused edit has its whole text selected; without End, the typed " B" would replace
    // "Alexandra" instead of following it.
    QTest::keyClick(first->Editor(), Qt::Key_End);
    QTest::keyClicks(first->Editor(), " B");
    QTest::keyClick(first->Editor(), Qt::Key_Tab);

    EXPECT_EQ(first->GetValueText(), "Alexandra B");
    EXPECT_FALSE(first->LineEdit()->hasSelectedText());
    EXPECT_EQ(first->LineEdit()->cursorPosition(), 0);
    EXPECT_EQ(EditLeftEvents(), (std::vector<Event> { { "window", first, evEditLeft, 0 } }));

    // Tab inside a multi-line edit moves on as well.
    notes->Editor()->setFocus(Qt::OtherFocusReason);
    // Moving the focus to the notes made the second edit announce that it was left, so that event
    // is dropped first.
    window->events.clear();
    // A QPlainTextEdit by default takes Tab as a character, so the element has to turn it into a
    // focus move.
    QTest::keyClick(notes->Editor(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), notes->Editor());
    EXPECT_FALSE(notes->PlainTextEdit()->textCursor().hasSelection());
    EXPECT_EQ(notes->PlainTextEdit()->textCursor().position(), 0);
    EXPECT_EQ(EditLeftEvents(), (std::vector<Event> { { "window", notes, evEditLeft, 0 } }));
}

TEST_F(EditFocusTest, AMenuOverTheEditDoesNotLeaveIt)
{
    // The event is sent by hand, so the real focus stays put and only the popup reason is tested:
    // no announcement, and the selection survives.
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(first->Editor(), &popupOut);
    EXPECT_TRUE(EditLeftEvents().empty());
    EXPECT_EQ(first->LineEdit()->selectedText(), "Alexandra");
}

TEST_F(EditFocusTest, SelectTextFocusesTheEditAndSelectsTheRange)
{
    // The end is exclusive: 1 to 3 of "Smith" is "mi". Since gaining the focus selects everything,
    // the range has to win over that selection.
    second->SelectText(1, 3);
    EXPECT_EQ(QApplication::focusWidget(), second->Editor());
    EXPECT_EQ(second->LineEdit()->selectedText(), "mi");
    EXPECT_EQ(EditLeftEvents(), (std::vector<Event> { { "window", first, evEditLeft, 0 } }));

    // The registration window's request after a failed check: all of it.
    notes->SelectText(0, 32767);
    EXPECT_EQ(notes->PlainTextEdit()->textCursor().selectedText(), QString("one\u2029two"));
    // A start of -1 removes the selection instead of making one.
    first->SelectText(-1, 0);
    EXPECT_FALSE(first->LineEdit()->hasSelectedText());
}

TEST_F(EditFocusTest, AFocusedEditGoesQuietly)
{
    // Destroying a focused widget takes the focus from it; that must not reach the window as a
    // leave event from a half-destroyed edit.
    delete first;
    first = nullptr;
    EXPECT_TRUE(EditLeftEvents().empty());
    EXPECT_EQ(window->CountChildren(), 2);
    second->Editor()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), second->Editor());
}

} // namespace
