/*
 * Builds four-byte tags from length-prefixed strings or raw bytes, and writes them out as bytes or
 * text.
 */
#include "record/FieldTag.h"

#include "record/PimString.h"

FieldTag FieldTag::FromPascal(const PimString& pascal)
{
    // Bytes past the length are stale buffer contents, not part of the name.
    return FieldTag(pascal.View());
}

// The caller must supply four readable bytes; there is no length to check.
FieldTag FieldTag::FromBytes(const std::uint8_t* bytes)
{
    FieldTag tag;
    for (std::size_t i = 0; i < kSize; ++i)
        tag.m_bytes[i] = bytes[i];
    return tag;
}

void FieldTag::CopyTo(std::uint8_t* out) const
{
    for (std::size_t i = 0; i < kSize; ++i)
        out[i] = m_bytes[i];
}

void FieldTag::CopyText(char* out) const
{
    for (std::size_t i = 0; i < kSize; ++i)
        out[i] = static_cast<char>(m_bytes[i]);
    out[kSize] = '\0';
}

std::string FieldTag::ToString() const
{
    std::string text;
    for (std::uint8_t byte : m_bytes) {
        // A tag padded from "AB" gives "AB", without its two zero bytes.
        if (byte == 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}
