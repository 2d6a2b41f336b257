#pragma once

class QPoint;
class QRect;
class QWidget;

namespace elements {

/// Where the page's picture draws the control's label, in its page's coordinates; a click
/// there acts on the control as a click on it does.
void SetLabelArea(QWidget& control, const QRect& area);

/// The control whose label is drawn at the point of the page; none when no label is there.
QWidget* ControlLabelledAt(QWidget& page, const QPoint& at);

/// A click on the control's label: the focus goes to the control, and a check box or radio
/// button is ticked as by the space bar.
void ClickLabel(QWidget& control);

/// Ticks a check box or radio button of the pages as the space bar does.
void ActivateToggle(QWidget& control);

} // namespace elements
