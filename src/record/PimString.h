#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// A length-prefixed byte string over a buffer it does not own: the first byte is the length,
/// the characters follow with no terminator. The capacity counts the length byte.
class PimString {
public:
    /// Wraps buffer as it stands; a length byte beyond the capacity reads as cut to it.
    PimString(std::uint8_t* buffer, std::uint16_t capacity);

    // A copy would be a second view of the same buffer, which nobody expects from a string.
    PimString(const PimString&) = delete;
    PimString& operator=(const PimString&) = delete;

    std::uint16_t Capacity() const { return m_capacity; }
    /// The longest value the buffer holds: capacity minus one, and never over 255.
    std::size_t MaxLength() const;
    std::size_t Length() const;
    [[nodiscard]] bool IsEmpty() const { return Length() == 0; }
    /// The characters, without the length byte.
    const std::uint8_t* Bytes() const { return m_buffer + 1; }
    /// The length byte followed by the characters.
    const std::uint8_t* Pascal() const { return m_buffer; }
    std::string_view View() const;

    /// Takes length modulo 256, then cuts it to MaxLength().
    void Assign(const std::uint8_t* bytes, std::size_t length);
    void Assign(const PimString& other) { Assign(other.Bytes(), other.Length()); }
    void Clear() { m_buffer[0] = 0; }

    /// Appends as many bytes as fit; returns how many did.
    std::size_t AppendBytes(const std::uint8_t* bytes, std::size_t length);
    /// Appends c unless the string is full; returns whether it did.
    [[nodiscard]] bool AppendChar(char c);
    std::size_t AppendText(std::string_view text);

    /// The 1-based position of text at or after position start, or 0 when it does not occur.
    /// An empty text is never found.
    std::size_t Find(std::string_view text, std::size_t start = 1) const;

private:
    std::uint8_t* m_buffer;
    std::uint16_t m_capacity;
};
