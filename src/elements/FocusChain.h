#pragma once

class QKeyEvent;
class QWidget;

namespace elements {

/// The first widget inside container, in tab order, that takes the focus by Tab; none when
/// it holds no such widget.
QWidget* FirstTabStop(QWidget& container);

/// Moves the focus from the focused widget inside container to the next (or previous) tab
/// stop inside it, wrapping round at its ends. False when there is nowhere to go.
bool MoveFocusWithin(QWidget& container, bool forward);

/// The dialog keys a container handles itself once its focused control has passed them on:
/// the arrow keys step the focus among the container's controls. True when it took the key.
bool HandleDialogArrowKey(QWidget& container, const QKeyEvent& event);

} // namespace elements
