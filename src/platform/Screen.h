#pragma once

#include "platform/Service.h"

#include <functional>
#include <optional>

namespace platform {

/// Facts about the display that layout depends on (Service<ScreenService>).
class ScreenService {
public:
    virtual ~ScreenService() = default;
    /// The primary screen's logical vertical resolution in dots per inch.
    [[nodiscard]] virtual int LogicalDpiY() = 0;
    /// What the desktop library tells (DesktopServices::Install); 96 without a screen.
    static ScreenService& Real();
};

class Screen {
public:
    [[nodiscard]] static int LogicalDpiY() { return Service<ScreenService>::Get().LogicalDpiY(); }
    /// Where the real resolution comes from; nothing, as without a screen, stands for 96.
    using DpiSource = std::function<std::optional<int>()>;
    static void SetDpiSource(DpiSource source);
};

} // namespace platform
