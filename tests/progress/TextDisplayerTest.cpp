/*
 * Pins down how TextDisplayer puts console text into Qt widgets. Each test points a displayer at a
 * widget with SetTargetWindow or SetTarget, writes through WriteString or WriteChar, and compares
 * what the widget itself then holds. A true second argument to WriteString ends the line, which a
 * multi-line edit shows as "\n". The widgets are real, so a QApplication must exist before these
 * tests run.
 */
#include "progress/TextDisplayer.h"

#include "comms/QStringPrinter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(TextDisplayer, WithoutATargetDropsTheText)
{
    TextDisplayer console;
    EXPECT_EQ(console.TargetWindow(), nullptr);
    console.WriteString("dropped", true);
    console.Clear();

    // Nothing was kept back for a target that comes later.
    QPlainTextEdit edit("log\n");
    console.SetTargetWindow(&edit);
    EXPECT_EQ(console.TargetWindow(), &edit);
    console.WriteString("kept", true);
    EXPECT_EQ(edit.toPlainText(), "log\nkept\n");

    // The displayer has to notice by itself that its widget was destroyed: a stale pointer would
    // send the last write to a freed object.
    auto gone = std::make_unique<QPlainTextEdit>();
    console.SetTargetWindow(gone.get());
    gone.reset();
    EXPECT_EQ(console.TargetWindow(), nullptr);
    console.WriteString("dropped", true);
}

TEST(TextDisplayer, AppendsAtTheEndWhereverTheUserLeftTheCursor)
{
    QPlainTextEdit edit;
    // Forty lines must overflow this small, shown edit. Without a scroll range the later check
    // that the bar moved would prove nothing.
    edit.resize(200, 80);
    edit.show();
    TextDisplayer console;
    console.SetTargetWindow(&edit);
    for (int i = 0; i < 40; ++i)
        console.WriteString("line " + std::to_string(i), true);

    // The user selects a word at the top and scrolls back there.
    QTextCursor selection(edit.document());
    // KeepAnchor leaves the anchor at 0, so the first word is selected. Text inserted at this
    // cursor would replace it, which the startsWith check would catch.
    selection.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    edit.setTextCursor(selection);
    QScrollBar* bar = edit.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);

    console.WriteString("Connected", true);
    const QString text = edit.toPlainText();
    EXPECT_TRUE(text.startsWith("line 0\nline 1\n"));
    EXPECT_TRUE(text.endsWith("line 39\nConnected\n"));
    EXPECT_FALSE(edit.textCursor().hasSelection());
    // characterCount() includes the closing paragraph mark, so the last cursor position is one
    // less: an empty document counts 1 and its end is 0.
    EXPECT_EQ(edit.textCursor().position(), edit.document()->characterCount() - 1);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect()));
}

TEST(TextDisplayer, LineEndsSplitOverWritesMakeOneBreak)
{
    QPlainTextEdit edit;
    TextDisplayer console;
    console.SetTargetWindow(&edit);
    console.WriteString("ATZ", false);
    // The pair arrives in two calls, so the state of a line end has to outlast a write; otherwise
    // a blank line would follow "ATZ".
    console.WriteChar('\r');
    console.WriteChar('\n');
    console.WriteString("OK\r\nCONNECT 2400", true);
    EXPECT_EQ(edit.toPlainText(), "ATZ\nOK\nCONNECT 2400\n");

    console.Clear();
    EXPECT_EQ(edit.toPlainText(), "");
}

TEST(TextDisplayer, DisabledEvenCharactersAreDropped)
{
    QPlainTextEdit edit;
    TextDisplayer console;
    console.SetTargetWindow(&edit);
    console.SetEnabled(false);
    console.WriteString("text", true);
    console.WriteChar('c');
    EXPECT_EQ(edit.toPlainText(), "");
}

TEST(TextDisplayer, ADialogsControlComesBeforeTheWindow)
{
    QWidget dialog;
    auto* log = new QPlainTextEdit(&dialog);
    log->setProperty("controlId", 3001);
    QPlainTextEdit window;
    TextDisplayer console;
    console.SetTargetWindow(&window);
    console.SetTarget(&dialog, 3001);
    console.WriteString("to the dialog", true);
    EXPECT_EQ(log->toPlainText(), "to the dialog\n");
    EXPECT_EQ(window.toPlainText(), "");
    // The window stays the reported target while the dialog's control takes the text, which lets
    // id 0 return to it later.
    EXPECT_EQ(console.TargetWindow(), &window);

    // A dialog without that control takes the text nowhere; id 0 hands back to the window.
    console.SetTarget(&dialog, 3002);
    console.WriteString("lost", true);
    console.SetTarget(&dialog, 0);
    console.WriteString("to the window", true);
    EXPECT_EQ(log->toPlainText(), "to the dialog\n");
    EXPECT_EQ(window.toPlainText(), "to the window\n");
}

TEST(TextDisplayer, OtherEditControlsGrowAsFarAsTheyCan)
{
    QTextEdit rich;
    rich.setPlainText("before");
    QLineEdit line;
    QLabel label("static");
    for (QWidget* target : { static_cast<QWidget*>(&rich), static_cast<QWidget*>(&line),
             static_cast<QWidget*>(&label) }) {
        TextDisplayer console;
        console.SetTargetWindow(target);
        console.WriteString(" one", true);
        console.WriteString("two", false);
        // A lone 0xE9 is not valid UTF-8; the expected é shows that bytes are read as Latin-1.
        console.WriteString("\xE9", true);
        console.WriteString("three", false);
    }
    EXPECT_EQ(rich.toPlainText(), QString::fromUtf8("before one\ntwo\u00e9\nthree"));
    // A single line shows the latest line, which a line end does not wipe until text follows.
    EXPECT_EQ(line.text(), "three");
    EXPECT_EQ(label.text(), "static");

    line.clear();
    TextDisplayer console;
    console.SetTargetWindow(&line);
    console.WriteString("Dialling", true);
    EXPECT_EQ(line.text(), "Dialling");
    // "Ringing" replaces "Dialling" because that line was ended; "..." is appended because
    // "Ringing" was not.
    console.WriteString("Ringing", false);
    console.WriteString("...", false);
    EXPECT_EQ(line.text(), "Ringing...");
}

} // namespace
