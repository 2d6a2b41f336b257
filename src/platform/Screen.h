#pragma once

#include <functional>
#include <optional>

namespace platform {

/// Facts about the display that layout depends on; the desktop library tells them
/// (DesktopServices::Install).
class Screen {
public:
    /// The primary screen's logical vertical resolution in dots per inch; 96 with no screen.
    static int LogicalDpiY();
    /// While set, LogicalDpiY returns this value.
    static void SetTestDpi(std::optional<int> dpi);
    /// Where the real resolution comes from; nothing, as without a screen, stands for 96.
    using DpiSource = std::function<std::optional<int>()>;
    static void SetDpiSource(DpiSource source);
};

} // namespace platform
