#pragma once

class QWidget;

namespace elements {

/// Gives the widget a one-pixel frame: framed widgets get their own, plain containers are
/// marked and draw it with PaintThinBorder from their paint event.
void AddThinBorder(QWidget& widget);
[[nodiscard]] bool HasThinBorder(const QWidget& widget);
void PaintThinBorder(QWidget& widget);

} // namespace elements
