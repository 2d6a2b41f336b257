#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class PimString;

/// Four bytes naming a field, an element or a page, compared byte for byte.
class FieldTag {
public:
    static constexpr std::size_t kSize = 4;
    /// Marks the record that ends a block of records.
    static const FieldTag kEndMarker;
    /// The value of a tag that was never set.
    static const FieldTag kUnset;

    constexpr FieldTag()
        : m_bytes { '?', '?', '?', '?' }
    {
    }

    /// The first four characters of text; a shorter text is padded with zero bytes.
    constexpr explicit FieldTag(std::string_view text)
        : m_bytes {}
    {
        for (std::size_t i = 0; i < kSize && i < text.size(); ++i)
            m_bytes[i] = static_cast<std::uint8_t>(text[i]);
    }

    /// The first four characters after the length byte; a shorter value is padded with zeros.
    static FieldTag FromPascal(const PimString& pascal);
    /// The four bytes as they stand, zeros included.
    static FieldTag FromBytes(const std::uint8_t* bytes);

    const std::array<std::uint8_t, kSize>& Bytes() const { return m_bytes; }
    /// Writes exactly four bytes to out.
    void CopyTo(std::uint8_t* out) const;
    /// Writes the four bytes and a terminating zero (five bytes) to out.
    void CopyText(char* out) const;
    /// The tag as text, ending at the first zero byte of a padded tag.
    std::string ToString() const;

    /// "-": page tags, buttons and other controls that never hold a field value.
    [[nodiscard]] bool IsDecoration() const { return m_bytes[0] == '-'; }
    /// ";" choices and "_" values used by the wizard itself.
    [[nodiscard]] bool IsInternal() const { return m_bytes[0] == ';' || m_bytes[0] == '_'; }
    /// Lower-case first letter: private headers and local fields.
    [[nodiscard]] bool IsPrivate() const { return m_bytes[0] >= 'a' && m_bytes[0] <= 'z'; }
    /// Everything else may leave the program.
    [[nodiscard]] bool IsPublic() const { return !IsDecoration() && !IsInternal() && !IsPrivate(); }
    [[nodiscard]] bool IsSet() const { return *this != kUnset; }

    friend constexpr bool operator==(const FieldTag&, const FieldTag&) = default;
    friend constexpr auto operator<=>(const FieldTag&, const FieldTag&) = default;

private:
    std::array<std::uint8_t, kSize> m_bytes;
};

inline constexpr FieldTag FieldTag::kEndMarker { std::string_view("ZZZZ") };
inline constexpr FieldTag FieldTag::kUnset {};
