#pragma once

#include <optional>

namespace platform {

/// Facts about the display that layout depends on.
class Screen {
public:
    /// The primary screen's logical vertical resolution in dots per inch; 96 with no screen.
    static int LogicalDpiY();
    /// While set, LogicalDpiY returns this value.
    static void SetTestDpi(std::optional<int> dpi);
};

} // namespace platform
