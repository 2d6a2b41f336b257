/*
 * Reports the vertical resolution from the first of three places that has one: the test value, the
 * installed source, then 96.
 */
#include "platform/Screen.h"

#include <utility>

namespace platform {

namespace {

constexpr int kDefaultDpi = 96;

std::optional<int>& TestDpi()
{
    static std::optional<int> dpi;
    return dpi;
}

Screen::DpiSource& Source()
{
    static Screen::DpiSource source;
    return source;
}

} // namespace

int Screen::LogicalDpiY()
{
    if (TestDpi())
        return *TestDpi();
    // An unset source and one that returns nothing both lead to the default.
    const std::optional<int> dpi = Source() ? Source()() : std::nullopt;
    return dpi.value_or(kDefaultDpi);
}

void Screen::SetDpiSource(DpiSource source)
{
    Source() = std::move(source);
}

void Screen::SetTestDpi(std::optional<int> dpi)
{
    TestDpi() = dpi;
}

} // namespace platform
