#include "progress/TextDisplayer.h"

#include "platform/Ansi.h"
#include "progress/DialogControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <string_view>

namespace {

// QPlainTextEdit and QTextEdit share this cursor interface without a common base.
template <typename Edit> void AppendAtEnd(Edit* edit, const QString& text)
{
    // textCursor() returns a copy, so a move reaches the widget only through setTextCursor. Moving
    // to the end first also drops a selection, which insertText would replace.
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    cursor.insertText(text);
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}

void ShowLatestLine(QLineEdit* edit, const QString& text, bool& lineEnded)
{
    // "ab\ncd\n" splits into "ab", "cd" and "". "cd" replaces "ab"; the empty last piece only sets
    // lineEnded, so "cd" stays visible until more text comes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            lineEnded = true;
        if (lines[i].isEmpty())
            continue;
        if (lineEnded) {
            edit->clear();
            lineEnded = false;
        }
        // Drops any selection, so that insert adds to the line and replaces nothing.
        edit->end(false);
        edit->insert(lines[i]);
    }
}

} // namespace

TextDisplayer::TextDisplayer() = default;

TextDisplayer::~TextDisplayer() = default;

void TextDisplayer::SetTarget(QWidget* dialog, int controlId)
{
    m_dialog = dialog;
    m_controlId = controlId;
    // A line end left over from the old target must not clear the new one.
    m_lineEnded = false;
}

void TextDisplayer::SetTargetWindow(QWidget* window)
{
    m_window = window;
    m_lineEnded = false;
}

QWidget* TextDisplayer::TargetWindow() const
{
    return m_window.data();
}

QWidget* TextDisplayer::Target() const
{
    // A live dialog that lacks the control gives null; the window is not tried instead.
    if (m_dialog && m_controlId != 0)
        return FindDialogControl(m_dialog.data(), m_controlId);
    return m_window.data();
}

void TextDisplayer::Clear()
{
    QWidget* target = Target();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->clear();
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->clear();
    else if (auto* line = qobject_cast<QLineEdit*>(target))
        line->clear();
    m_lineEnded = false;
}

void TextDisplayer::Output(const char* text, std::size_t length)
{
    // Text that comes while disabled is dropped, not kept for later.
    if (!IsEnabled())
        return;
    QWidget* target = Target();
    if (!target)
        return;
    QString shown = platform::FromAnsi(std::string_view(text, length));
    // A line end may arrive split over two outputs; the line feed alone marks it.
    shown.remove(QLatin1Char('\r'));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        AppendAtEnd(plain, shown);
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        AppendAtEnd(rich, shown);
    else if (auto* line = qobject_cast<QLineEdit*>(target))
        ShowLatestLine(line, shown, m_lineEnded);
}
