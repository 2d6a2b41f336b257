#pragma once

class QRect;
class QWidget;

namespace elements {

/// Makes the page elements known to screen readers as what they are: toggles and state
/// buttons as radio buttons or check boxes with their state, popups as combo boxes with their
/// choice, pictures as the page's text; containers expose only what is on show. Safe to call
/// more than once.
void InstallAccessibility();

/// Where a rectangle of the widget, in its own coordinates, lies on the screen, in the
/// screen's own pixels: what a screen reader or magnifier measures, whatever Qt's scale.
QRect ScreenRect(const QWidget& widget, const QRect& local);

/// Gives an element's widget the interface its class calls for, once the element is whole.
void RefreshAccessibility(QWidget* widget);

} // namespace elements
