/*
 * Makes bytes readable in the log: Printable escapes whatever is not plain ASCII text and calls
 * Hex for such a byte's two digits.
 */
#include "brevant-line/LineEnd.h"

namespace peers {

std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The high half goes first: 0x1B becomes "1b".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

// A backslash passes unchanged, so the result cannot always be decoded.
std::string Printable(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (c < 32 || c > 126)
            shown += "\\x" + Hex(&c, 1);
        else
            shown.push_back(static_cast<char>(c));
    }
    return shown;
}

} // namespace peers
