#pragma once

class QWidget;

namespace elements {

/// Makes window the active one when it comes on screen and again whenever another window of
/// the program (a message box, a Save, Print or Cancel dialog) goes, with the focus back on
/// the control that had it. Without a window manager nothing else would, and the keys would
/// go nowhere. Lasts as long as window.
void KeepActive(QWidget& window);

} // namespace elements
