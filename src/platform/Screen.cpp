/*
 * Answers the resolution by asking an installed callback on each call, so a source set later
 * counts from the next call on; without one, or when it returns nothing, 96 stands.
 */
#include "platform/Screen.h"

#include <utility>

namespace platform {

namespace {

constexpr int kDefaultDpi = 96;

class DesktopScreen final : public ScreenService {
public:
    int LogicalDpiY() override
    {
        const std::optional<int> dpi = source ? source() : std::nullopt;
        return dpi.value_or(kDefaultDpi);
    }

    Screen::DpiSource source;
};

DesktopScreen& TheScreen()
{
    static DesktopScreen screen;
    return screen;
}

} // namespace

ScreenService& ScreenService::Real()
{
    return TheScreen();
}

void Screen::SetDpiSource(DpiSource source)
{
    TheScreen().source = std::move(source);
}

} // namespace platform
