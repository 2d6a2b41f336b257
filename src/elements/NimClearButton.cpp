/*
 * Turns a left click, Enter or Space on an area that draws nothing into a broadcast of its
 * command. A press is only accepted; the command goes out on the release, and only if the pointer
 * is still inside. Other mouse buttons and keys are left to QWidget.
 */
#include "elements/NimClearButton.h"

#include "elements/ActivationKey.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QKeyEvent>
#include <QMouseEvent>

NimClearButton::NimClearButton(const ElementLine& line, NimWind* parent)
    : QWidget(ParentWindow(parent))
    , NimControl(parent)
{
    // The line's text is not used: the area shows none.
    SetTag(line.tag);
    SetWindow(this);
    SetControlID(line.controlId);
    SetCommand(line.command);
    AddFlags(static_cast<std::uint32_t>(line.flags));
    // Invisible, but a keyboard reaches it as the mouse does; the focus ring shows where.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    SetBounds(line.rect);
    if (parentWidget())
        show();
}

NimClearButton::~NimClearButton() = default;

void NimClearButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepting the press keeps the mouse with this widget, so the release arrives here even
        // after the pointer has left the area.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void NimClearButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release outside the area is taken as well but sends nothing, which lets the user drag off
    // to cancel.
    event->accept();
    // Command 0 is no command.
    if (rect().contains(event->position().toPoint()) && GetCommand() != 0)
        BroadcastEvent(GetCommand(), 0);
}

void NimClearButton::keyPressEvent(QKeyEvent* event)
{
    const bool taken
        = elements::TakeActivationKey(*event, elements::ActivationKeys::EnterOrSpace, [this] {
              if (GetCommand() != 0)
                  BroadcastEvent(GetCommand(), 0);
          });
    // QWidget ignores a key it has no use for, so Qt offers it to the parent widget next.
    if (!taken)
        QWidget::keyPressEvent(event);
}
