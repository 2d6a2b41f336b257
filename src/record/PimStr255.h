#pragma once

#include "record/PimString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

/// A length-prefixed string with its own 256-byte buffer, so at most 255 characters.
class PimStr255 : public PimString {
public:
    static constexpr std::uint16_t kCapacity = 256;

    PimStr255();
    /// Counts the text up to 255 characters at most; it need not be terminated within them.
    explicit PimStr255(const char* text);
    /// A longer text is cut to 255 characters.
    explicit PimStr255(std::string_view text);
    /// The length follows the rule of Assign.
    PimStr255(const std::uint8_t* bytes, std::size_t length);

    // The base must keep pointing at this object's own buffer, never at the source's.
    PimStr255(const PimStr255& other);
    PimStr255& operator=(const PimStr255& other);

private:
    // A plain array: the base takes its address before members are initialised.
    std::uint8_t m_storage[kCapacity] {};
};
