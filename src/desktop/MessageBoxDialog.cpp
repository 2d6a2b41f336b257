/*
 * Shows a platform message box as a QMessageBox. Show translates the requested buttons and icon
 * into Qt's values, centres the box on a visible owner window, runs it modally and translates the
 * clicked button back. The three mappings to Qt must cover each enumerator, and AnswerFor must
 * know each button that ButtonsFor can offer.
 */
#include "desktop/MessageBoxDialog.h"

#include <QMessageBox>
#include <QWidget>
#include <QWindow>

#include <cassert>
#include <optional>

namespace platform {

namespace {

QMessageBox::StandardButtons ButtonsFor(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok:
        return QMessageBox::Ok;
    case MessageBox::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBox::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageBox::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageBox::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumeration: debug builds stop here, while builds with
    // NDEBUG go on with a lone OK button.
    assert(false && "unknown button set");
    return QMessageBox::Ok;
}

// The first button is the default one, as people expect Enter to confirm.
QMessageBox::StandardButton DefaultButtonFor(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel:
        return QMessageBox::Ok;
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel:
        return QMessageBox::Yes;
    case MessageBox::Buttons::RetryCancel:
        return QMessageBox::Retry;
    }
    assert(false && "unknown button set");
    return QMessageBox::Ok;
}

QMessageBox::Icon IconFor(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::None:
        return QMessageBox::NoIcon;
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Critical:
        return QMessageBox::Critical;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    }
    assert(false && "unknown icon");
    return QMessageBox::NoIcon;
}

// Inverse of ButtonsFor, one button at a time. An empty result means that no button offered here
// was clicked, and leaves the choice of answer to the caller.
std::optional<MessageBox::Answer> AnswerFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageBox::Answer::Ok;
    case QMessageBox::Cancel:
        return MessageBox::Answer::Cancel;
    case QMessageBox::Yes:
        return MessageBox::Answer::Yes;
    case QMessageBox::No:
        return MessageBox::Answer::No;
    case QMessageBox::Retry:
        return MessageBox::Answer::Retry;
    default:
        return std::nullopt;
    }
}

} // namespace

MessageBox::Answer MessageBoxDialog::Show(
    const QString& text, const QString& caption, MessageBox::Buttons buttons, MessageBox::Icon icon)
{
    QMessageBox box(IconFor(icon), caption, text, ButtonsFor(buttons));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // Our texts are never markup; a stray '<' must not turn them into rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(DefaultButtonFor(buttons));
    // The cast gives null for no owner as well as for one that is not a widget; the box is then
    // placed by Qt.
    auto* owner = qobject_cast<QWidget*>(MessageBox::OwnerWindow());
    if (owner && owner->isVisible()) {
        // Shown first so it has its final size, then set over the middle of the owner.
        box.winId();
        // winId() above forces the native window into being, without which windowHandle() is null.
        // The transient parent ties the box to its owner although the box has no parent widget.
        if (box.windowHandle() && owner->windowHandle())
            box.windowHandle()->setTransientParent(owner->windowHandle());
        box.show();
        // The frame includes the title bar. A 301 by 201 frame centred on (500, 400) gets its top
        // left corner at (350, 300).
        QRect frame = box.frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
    // With no clicked button, standardButton() gives NoButton, AnswerFor finds no match and
    // Dismissal supplies the answer for this button set.
    auto answer = AnswerFor(box.standardButton(box.clickedButton()));
    return answer.value_or(MessageBox::Dismissal(buttons));
}

} // namespace platform
