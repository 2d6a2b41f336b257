/*
 * Reads and writes a widget's main text by trying the known widget classes in turn and falling
 * back to the window title. Both functions test the same classes in the same order, so a text is
 * read from where it was written.
 */
#include "elements/WindowText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>

namespace elements {

QString GetWindowText(const QWidget& widget)
{
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget))
        return edit->text();
    // QPlainTextEdit and QTextEdit do not derive from each other, so each needs its own test.
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(&widget))
        return rich->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->currentText();
    return widget.windowTitle();
}

void SetWindowText(QWidget& widget, const QString& text)
{
    // Edits take the text literally, markup included, while a label left in its default format may
    // render it as rich text.
    if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(&widget))
        rich->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        // A drop-down list can only show one of its items; setCurrentText picks it if present.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentText(text);
    } else
        widget.setWindowTitle(text);
}

} // namespace elements
