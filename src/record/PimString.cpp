/*
 * Reads and edits a length byte and the characters after it in a buffer supplied by the caller.
 * Every read of the length and every write is held to what the buffer can take, so a value that is
 * too long is cut rather than written past the end.
 */
#include "record/PimString.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
constexpr std::size_t kLengthLimit = 255;
}

PimString::PimString(std::uint8_t* buffer, std::uint16_t capacity)
    : m_buffer(buffer)
    , m_capacity(capacity)
{
    assert(buffer && capacity >= 1 && "a length-prefixed string needs room for its length byte");
}

std::size_t PimString::MaxLength() const
{
    // A capacity of 10 leaves 9 characters; 256 or more gives 255, the most a length byte can
    // state.
    return std::min<std::size_t>(m_capacity - 1u, kLengthLimit);
}

std::size_t PimString::Length() const
{
    // With capacity 10, a length byte of 200 reads as 9.
    return std::min<std::size_t>(m_buffer[0], MaxLength());
}

std::string_view PimString::View() const
{
    return std::string_view(reinterpret_cast<const char*>(Bytes()), Length());
}

void PimString::Assign(const std::uint8_t* bytes, std::size_t length)
{
    // 300 becomes 44, and 256 becomes 0, an empty value.
    std::size_t n = std::min(length % 256, MaxLength());
    // The source may lie in this very buffer (self-assignment, a part of the value).
    if (n > 0)
        std::memmove(m_buffer + 1, bytes, n);
    m_buffer[0] = static_cast<std::uint8_t>(n);
}

std::size_t PimString::AppendBytes(const std::uint8_t* bytes, std::size_t length)
{
    std::size_t current = Length();
    // Length() never exceeds MaxLength(), so the subtraction cannot wrap below zero.
    std::size_t n = std::min(length, MaxLength() - current);
    if (n > 0)
        std::memmove(m_buffer + 1 + current, bytes, n);
    m_buffer[0] = static_cast<std::uint8_t>(current + n);
    return n;
}

bool PimString::AppendChar(char c)
{
    std::size_t current = Length();
    if (current >= MaxLength())
        return false;
    m_buffer[1 + current] = static_cast<std::uint8_t>(c);
    m_buffer[0] = static_cast<std::uint8_t>(current + 1);
    return true;
}

std::size_t PimString::AppendText(std::string_view text)
{
    return AppendBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::size_t PimString::Find(std::string_view text, std::size_t start) const
{
    if (text.empty())
        return 0;
    // Turns the 1-based start into an index, with 0 taken as 1. Finding "bc" in "abcabc" from 3
    // searches from index 2 and returns 5.
    std::size_t from = start == 0 ? 0 : start - 1;
    std::string_view value = View();
    if (from >= value.size())
        return 0;
    std::size_t at = value.find(text, from);
    return at == std::string_view::npos ? 0 : at + 1;
}
