/*
 * Both constructors create the child widget and leave the rest to Attach, which joins the parent
 * element and then places the window. Right-button events and context menu requests end here,
 * while other mouse events take QWidget's default path.
 */
#include "elements/NimBasicWindow.h"

#include "elements/ThinBorder.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

NimBasicWindow::NimBasicWindow(const ElementLine& line, NimWind* parent)
    : QWidget(ParentWindow(parent))
{
    Attach(parent, line.tag, line.rect, line.controlId);
}

NimBasicWindow::NimBasicWindow(
    NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId)
    : QWidget(ParentWindow(parent))
{
    Attach(parent, tag, rect, controlId);
}

NimBasicWindow::~NimBasicWindow() = default;

void NimBasicWindow::Attach(
    NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId)
{
    // Without a parent the element joins none but is still placed.
    if (parent)
        parent->AddChild(this);
    PlaceWindow(this, tag, rect, controlId);
}

void NimBasicWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // An accepted event does not travel on to the parent widget, so a right click here never
        // reaches the page around it.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void NimBasicWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void NimBasicWindow::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void NimBasicWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Drawn after the base class has painted, so the border lies on top.
    elements::PaintThinBorder(*this);
}
