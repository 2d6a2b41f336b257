/*
 * Gives a length-prefixed string its own storage, so that a copy carries the contents and not the
 * buffer's address.
 */
#include "record/PimStr255.h"

#include <algorithm>
#include <iterator>

// The base only stores the address here; the buffer is zeroed afterwards, which makes the length
// 0.
PimStr255::PimStr255()
    : PimString(m_storage, kCapacity)
{
}

PimStr255::PimStr255(const char* text)
    : PimStr255()
{
    if (!text)
        return;
    std::size_t n = 0;
    // The count is tested first, so text[255] is not read.
    while (n < kCapacity - 1u && text[n] != '\0')
        ++n;
    Assign(reinterpret_cast<const std::uint8_t*>(text), n);
}

PimStr255::PimStr255(std::string_view text)
    : PimStr255()
{
    Assign(reinterpret_cast<const std::uint8_t*>(text.data()),
        std::min<std::size_t>(text.size(), kCapacity - 1u));
}

PimStr255::PimStr255(const std::uint8_t* bytes, std::size_t length)
    : PimStr255()
{
    Assign(bytes, length);
}

PimStr255::PimStr255(const PimStr255& other)
    : PimString(m_storage, kCapacity)
{
    std::copy(std::begin(other.m_storage), std::end(other.m_storage), m_storage);
}

PimStr255& PimStr255::operator=(const PimStr255& other)
{
    if (this != &other)
        std::copy(std::begin(other.m_storage), std::end(other.m_storage), m_storage);
    return *this;
}
