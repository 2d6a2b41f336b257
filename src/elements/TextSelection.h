#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace elements {

// The edit-control selection request: a negative start removes the selection, a negative end
// (or one past the text) runs to the end, and the two ends may come in either order.
void SelectInLineEdit(QLineEdit& edit, int start, int end);
void SelectInPlainEdit(QPlainTextEdit& edit, int start, int end);

} // namespace elements
