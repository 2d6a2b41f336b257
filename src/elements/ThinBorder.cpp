/*
 * Gives widgets a thin frame, either through the frame style they already have or through a
 * property that PaintThinBorder looks up when the widget paints itself.
 */
#include "elements/ThinBorder.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

namespace elements {

namespace {
constexpr const char* kThinBorderProperty = "thinBorder";
} // namespace

void AddThinBorder(QWidget& widget)
{
    if (auto* frame = qobject_cast<QFrame*>(&widget)) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        edit->setFrame(true);
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        combo->setFrame(true);
    } else {
        widget.setProperty(kThinBorderProperty, true);
        widget.update();
    }
}

// False for the frames, line edits and combos above, which draw their own border and get no
// property.
bool HasThinBorder(const QWidget& widget)
{
    return widget.property(kThinBorderProperty).toBool();
}

void PaintThinBorder(QWidget& widget)
{
    if (!HasThinBorder(widget))
        return;
    QPainter painter(&widget);
    painter.setPen(widget.palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past the rectangle's size, so without the -1 the right
    // and bottom edges would be clipped.
    painter.drawRect(widget.rect().adjusted(0, 0, -1, -1));
}

} // namespace elements
