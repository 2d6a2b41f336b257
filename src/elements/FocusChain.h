#pragma once

#include <vector>

class QKeyEvent;
class QWidget;

namespace elements {

/// The widgets inside container that take the focus by Tab, in reading order: top to bottom
/// and left to right, the navigation buttons last.
std::vector<QWidget*> TabOrder(QWidget& container);

/// The first widget inside container, in tab order, that takes the focus by Tab; none when
/// it holds no such widget.
QWidget* FirstTabStop(QWidget& container);

/// The page a widget sits on, whose tab order it follows; its window when it is on none.
QWidget* FocusContainer(QWidget& widget);

/// Moves the focus from start (or the tab stop that holds it) to the next (or previous) tab
/// stop inside container, wrapping round at its ends. False when there is nowhere to go.
[[nodiscard]] bool MoveFocusFrom(QWidget& container, QWidget* start, bool forward);

/// MoveFocusFrom the focused widget inside container.
[[nodiscard]] bool MoveFocusWithin(QWidget& container, bool forward);

/// The dialog keys a container handles itself once its focused control has passed them on:
/// the arrow keys step the focus among the container's controls. True when it took the key.
[[nodiscard]] bool HandleDialogArrowKey(QWidget& container, const QKeyEvent& event);

} // namespace elements
