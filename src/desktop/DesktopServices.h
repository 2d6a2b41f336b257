#pragma once

namespace platform {

/// Connects the display-free services to the desktop: message boxes on the screen, the
/// screen's resolution, and the handler of web addresses. Called once a QApplication exists.
class DesktopServices {
public:
    static void Install();
};

} // namespace platform
