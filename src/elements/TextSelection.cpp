/*
 * Turns a start/end selection request into Qt selections: SelectionRange orders and limits the two
 * ends, then each function applies them to its own kind of edit.
 */
#include "elements/TextSelection.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace elements {

namespace {

// Start must not be negative here; both callers deal with that first. In a text of 5 characters,
// (4, 1) gives {1, 4} and (2, -1) gives {2, 5}.
std::pair<int, int> SelectionRange(int start, int end, int length)
{
    int to = end < 0 ? length : std::min(end, length);
    int from = std::min(start, length);
    if (from > to)
        std::swap(from, to);
    return { from, to };
}

} // namespace

void SelectInLineEdit(QLineEdit& edit, int start, int end)
{
    if (start < 0) {
        edit.deselect();
        return;
    }
    auto [from, to] = SelectionRange(start, end, static_cast<int>(edit.text().size()));
    edit.setSelection(from, to - from);
}

void SelectInPlainEdit(QPlainTextEdit& edit, int start, int end)
{
    QTextCursor cursor = edit.textCursor();
    if (start < 0) {
        cursor.clearSelection();
    } else {
        int length = static_cast<int>(edit.toPlainText().size());
        auto [from, to] = SelectionRange(start, end, length);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    edit.setTextCursor(cursor);
}

} // namespace elements
