#pragma once

class QWidget;

namespace platform {

/// Shows a top-level window with its contents in place from the moment it is mapped: it is
/// laid out and drawn first, and on X11 the drawing is the window's background until the
/// program's own first paint has reached the screen, so no frame of stale pixels or of a page
/// half drawn is ever seen. Elsewhere the window is simply shown drawn.
void ShowDrawn(QWidget& window);

} // namespace platform
