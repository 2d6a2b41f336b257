#include "protocol/FrameReader.h"

#include "protocol/Packet.h"

namespace {

std::uint32_t LengthAt(const std::uint8_t* bytes)
{
    return (std::uint32_t(bytes[2]) << 24) | (std::uint32_t(bytes[3]) << 16)
        | (std::uint32_t(bytes[4]) << 8) | std::uint32_t(bytes[5]);
}

} // namespace

FrameReader::FrameReader(std::uint32_t maxLengthField)
    : m_maxLength(maxLengthField)
{
}

void FrameReader::Append(const std::uint8_t* bytes, std::size_t count)
{
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

bool FrameReader::StartsFrame() const
{
    const std::size_t held = Pending();
    const std::uint8_t* at = m_buffer.data() + m_start;
    if (at[0] != 0x01 || (held >= 2 && at[1] != 0x00))
        return false;
    return held < Packet::kLeadSize || LengthAt(at) <= m_maxLength;
}

std::optional<FrameReader::Bytes> FrameReader::Next()
{
    while (Pending() > 0) {
        if (!StartsFrame()) {
            m_noise.push_back(m_buffer[m_start++]);
            continue;
        }
        if (Pending() < Packet::kLeadSize)
            break;
        const std::uint64_t size = Packet::FrameSize(LengthAt(m_buffer.data() + m_start));
        if (Pending() < size)
            break;
        const auto first = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start);
        Bytes frame(first, first + static_cast<std::ptrdiff_t>(size));
        m_start += static_cast<std::size_t>(size);
        Compact();
        return frame;
    }
    Compact();
    return std::nullopt;
}

FrameReader::Bytes FrameReader::TakeNoise()
{
    Bytes noise;
    noise.swap(m_noise);
    return noise;
}

void FrameReader::DropPending()
{
    m_noise.insert(
        m_noise.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start), m_buffer.end());
    m_buffer.clear();
    m_start = 0;
}

void FrameReader::Compact()
{
    // Moving the held bytes down only once they are the smaller part keeps appends amortised.
    if (m_start == 0 || m_start < m_buffer.size() / 2)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
    if (m_buffer.empty())
        m_buffer.shrink_to_fit();
}
