/*
 * Turns a block of bytes into text lines and hands them to a borrowed displayer. Dump builds the
 * hex and character halves of a line side by side and writes them when the next line starts, so
 * the last line is written after the loop. The displayer must stay alive until SetDisplayer
 * replaces it or dumping ends.
 */
#include "comms/Dumper.h"

#include "comms/Displayer.h"
#include "platform/Format.h"

#include <cstdio>
#include <string>

using platform::Format;

namespace {

constexpr std::size_t kBytesPerLine = 10;
constexpr std::size_t kBytesPerGroup = 5;
constexpr const char* kGroupGap = "   ";
constexpr const char* kCharacterLead = "     ||  ";

} // namespace

Dumper::Dumper(Displayer* displayer)
    : m_displayer(displayer)
{
}

Dumper::~Dumper() = default;

void Dumper::SetDisplayer(Displayer* displayer)
{
    m_displayer = displayer;
}

void Dumper::Dump(
    const char* label, const std::uint8_t* bytes, std::size_t count, std::int64_t seconds)
{
    if (!m_displayer)
        return;
    if (label) {
        const std::string header = std::string("\r\n") + label
            + Format(
                " %lld  @ %lld", static_cast<long long>(count), static_cast<long long>(seconds));
        m_displayer->WriteString(header, false);
    }
    if (!bytes)
        return;
    std::string hex;
    std::string characters;
    for (std::size_t i = 0; i < count; ++i) {
        // For 12 bytes, index 0 starts the first line, index 5 puts a gap in both halves, and
        // index 10 writes the first line and starts the second.
        if (i % kBytesPerLine == 0) {
            // At the first byte this writes an empty line, which ends the header.
            m_displayer->WriteString(hex + characters, true);
            hex = Format("%4d   ", static_cast<int>(i));
            characters = kCharacterLead;
        } else if (i % kBytesPerGroup == 0) {
            hex += kGroupGap;
            characters += kGroupGap;
        }
        const std::uint8_t byte = bytes[i];
        hex += Format("%3hx", static_cast<unsigned short>(byte));
        characters += (byte >= 32 && byte <= 126) ? static_cast<char>(byte) : '.';
    }
    // Still empty when count is 0; the header then stands without a line end.
    if (!hex.empty())
        m_displayer->WriteString(hex + characters, true);
}
