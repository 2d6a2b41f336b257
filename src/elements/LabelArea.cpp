/*
 * Ties a label painted in a page's picture to its control by storing the label's rectangle as a
 * dynamic property of the control, which ControlLabelledAt searches for and whose control
 * ClickLabel then acts on.
 */
#include "elements/LabelArea.h"

#include "elements/PimToggleButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace elements {

namespace {

constexpr const char* kLabelAreaProperty = "labelArea";

} // namespace

void SetLabelArea(QWidget& control, const QRect& area)
{
    control.setProperty(kLabelAreaProperty, area);
}

QWidget* ControlLabelledAt(QWidget& page, const QPoint& at)
{
    for (QWidget* control : page.findChildren<QWidget*>()) {
        const QVariant area = control->property(kLabelAreaProperty);
        // Hidden and disabled controls are passed over; where areas overlap, the first usable
        // control found wins.
        if (area.isValid() && area.toRect().contains(at) && control->isVisibleTo(&page)
            && control->isEnabled())
            return control;
    }
    return nullptr;
}

void ActivateToggle(QWidget& control)
{
    if (!control.isEnabled())
        return;
    if (dynamic_cast<PimToggleButton*>(&control)) {
        // Its own keys choose a member of a group or flip a check box.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(&control, &space);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&control);
               button && button->isCheckable()) {
        button->click();
    }
}

void ClickLabel(QWidget& control)
{
    // The focus goes to the proxy when there is one, but the toggle acts on the control itself.
    QWidget* target = control.focusProxy() ? control.focusProxy() : &control;
    if (target->focusPolicy() & Qt::ClickFocus)
        target->setFocus(Qt::MouseFocusReason);
    ActivateToggle(control);
}

} // namespace elements
