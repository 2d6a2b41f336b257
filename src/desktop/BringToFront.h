#pragma once

class QWidget;

namespace platform {

/// Raises the window above the others and makes it the active one, where the window system
/// has a stacking order at all (a platform without one, offscreen say, only activates it).
void BringToFront(QWidget& window);

} // namespace platform
