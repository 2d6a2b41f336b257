/*
 * Copies a text while expanding its percent conversions through a callback, in one left-to-right
 * pass that never rescans a replacement.
 */
#include "elements/ExpandPercent.h"

namespace elements {

std::string ExpandPercent(std::string_view text, const PercentArgument& argument)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        if (text[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        if (auto replaced = argument(text.substr(i + 1))) {
            out += replaced->first;
            // The loop's own ++i steps over the '%', so only the characters taken are added here.
            i += replaced->second;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace elements
