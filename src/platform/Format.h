#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

/// printf-style formatting into a string of whatever length the text needs; an invalid
/// format gives an empty string.
template <typename... Args> std::string Format(const char* format, Args... args)
{
    char buffer[128];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace platform
