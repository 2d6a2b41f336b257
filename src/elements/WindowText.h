#pragma once

class QString;
class QWidget;

namespace elements {

/// The text a widget shows as its own: a label's, button's or edit's text, a combo's current
/// text, and the window title of any other widget.
QString GetWindowText(const QWidget& widget);
void SetWindowText(QWidget& widget, const QString& text);

} // namespace elements
