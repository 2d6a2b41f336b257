/*
 * Renders a received registration for people and for programs, as indented text lines or as one
 * JSON object. Both ways take the strings as Windows-1252 bytes, write them as UTF-8 and escape
 * control characters, so neither a tag nor a value can break a line. Headers and fields keep the
 * order they have in the record.
 */
#include "brevant-line/Registration.h"

#include <cstdio>

namespace peers {

namespace {

// The characters 0x80 to 0x9F of Windows-1252; the rest of the upper half is Latin-1.
constexpr char32_t kHighControls[32]
    = { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178 };

// Handles one to three bytes, which covers code points up to 0xFFFF and so the whole table above:
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and send them
    // into the wrong branch.
    for (unsigned char byte : text) {
        if (byte == '"' || byte == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(byte));
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else if (byte >= 0x80 && byte < 0xA0) {
            // Bytes 0x80 to 0x9F map to indices 0 to 31. From 0xA0 on the byte is its own code
            // point, so 0xE9 becomes C3 A9 below.
            AppendUtf8(out, kHighControls[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);
        }
    }
    return out + "\"";
}

// Like JsonString but for reading: a newline shows as \x0a, while quotes and backslashes pass
// unchanged.
std::string Shown(const std::string& text)
{
    std::string out;
    for (unsigned char byte : text) {
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else if (byte >= 0x80) {
            AppendUtf8(out, byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

// Gives [["tag","value"],...], or [] when there are no entries.
std::string JsonList(const Registration::Entries& entries)
{
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out += ",";
        out += "[" + JsonString(entries[i].first) + "," + JsonString(entries[i].second) + "]";
    }
    return out + "]";
}

} // namespace

std::string DescribeRegistration(const Registration& registration)
{
    std::string text = "REGISTRATION " + Shown(registration.kind) + "\n";
    for (const auto& [tag, value] : registration.headers)
        text += "  header " + Shown(tag) + ": " + Shown(value) + "\n";
    for (const auto& [tag, value] : registration.fields)
        text += "  field  " + Shown(tag) + ": " + Shown(value) + "\n";
    return text;
}

// The result has no newline at its end; a caller writing one record a line adds it.
std::string RegistrationJson(const Registration& registration)
{
    // Lists of pairs rather than objects: the order is the record's, and a tag may repeat.
    return "{\"kind\":" + JsonString(registration.kind) + ",\"headers\":"
        + JsonList(registration.headers) + ",\"fields\":" + JsonList(registration.fields) + "}";
}

} // namespace peers
