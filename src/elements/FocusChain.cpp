#include "elements/FocusChain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace elements {

namespace {

bool IsTabStop(const QWidget& container, const QWidget& widget)
{
    // A widget that forwards its focus is reached through the widget it forwards to.
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy()
        && widget.isEnabled() && widget.isVisibleTo(&container);
}

QWidget* FocusedWithin(QWidget& container)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && container.isAncestorOf(focused))
        return focused;
    focused = container.focusWidget();
    return focused && container.isAncestorOf(focused) ? focused : nullptr;
}

} // namespace

QWidget* FirstTabStop(QWidget& container)
{
    for (QWidget* w = container.nextInFocusChain(); w && w != &container;
         w = w->nextInFocusChain()) {
        if (container.isAncestorOf(w) && IsTabStop(container, *w))
            return w;
    }
    return nullptr;
}

bool MoveFocusWithin(QWidget& container, bool forward)
{
    QWidget* start = FocusedWithin(container);
    if (!start) {
        QWidget* first = FirstTabStop(container);
        if (!first)
            return false;
        first->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The focus chain is a ring through the whole window, so walking it from the focused
    // widget wraps round inside the container as well.
    QWidget* w = start;
    while (true) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return false;
        if (container.isAncestorOf(w) && IsTabStop(container, *w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool HandleDialogArrowKey(QWidget& container, const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return MoveFocusWithin(container, false);
    case Qt::Key_Right:
    case Qt::Key_Down:
        return MoveFocusWithin(container, true);
    default:
        return false;
    }
}

} // namespace elements
