/*
 * Builds and checks one protocol frame held in a byte vector, with m_length marking how much of it
 * counts. A sender goes through StartPacket, Append and FinishPacket in that order, since the sum
 * covers what was appended before it. A receiver fills the array itself, sets the length and then
 * asks IsValid.
 */
#include "protocol/Packet.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>

Packet::Packet()
    : Packet(kData)
{
}

Packet::Packet(char type)
{
    StartPacket(type);
}

Packet::~Packet() = default;

void Packet::StartPacket(char type)
{
    m_bytes.clear();
    m_length = 0;
    m_checkAppended = false;
    // The counter belongs to the object and starts at 0, so a new packet carries 1; after 100 it
    // returns to 1 and 0 is not sent.
    if (++m_sequence > kMaxSequence)
        m_sequence = 1;
    const std::uint8_t header[kHeaderSize] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        static_cast<std::uint8_t>(m_sequence), static_cast<std::uint8_t>(type) };
    Append(header, kHeaderSize);
}

void Packet::Append(const void* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return;
    // Writing starts at m_length, not at the array's end, so leftover bytes of an earlier or
    // larger frame are overwritten. A negative length counts as 0.
    const std::int64_t at = std::max<std::int32_t>(m_length, 0);
    const std::int64_t end = at + count;
    if (end > std::numeric_limits<std::int32_t>::max())
        return;
    if (m_bytes.size() < static_cast<std::uint64_t>(end))
        m_bytes.resize(static_cast<std::size_t>(end));
    std::memcpy(m_bytes.data() + at, bytes, static_cast<std::size_t>(count));
    m_length = static_cast<std::int32_t>(end);
}

void Packet::FinishPacket()
{
    std::uint8_t check[kCheckSize];
    // The sum is taken while the flag is still false, so it covers everything appended. An empty
    // 'Y' packet with sequence 1 sums to 0x01 + 0x59 = 0x5A; its length becomes 10 and its length
    // field 2. That field can be filled in last because the sum starts behind it.
    putBigEndian16(check, CheckValue());
    Append(check, kCheckSize);
    m_checkAppended = true;
    // A packet cleared and never started has no length field to fill in.
    if (m_length >= kHeaderSize && m_bytes.size() >= kLeadSize)
        putBigEndian32(m_bytes.data() + 2, static_cast<std::uint32_t>(m_length - kHeaderSize));
}

std::uint16_t Packet::CheckValue() const
{
    return checkValue(m_checkAppended);
}

std::uint16_t Packet::checkValue(bool checkAppended) const
{
    const std::size_t trailer = checkAppended ? kCheckSize : 0;
    const std::size_t readable = readableLength();
    if (readable <= kSequenceOffset + trailer)
        return 0;
    const std::size_t end = readable - trailer;
    std::uint16_t sum = 0;
    for (std::size_t i = kSequenceOffset; i < end; ++i)
        sum = static_cast<std::uint16_t>(sum + m_bytes[i]);
    return sum;
}

std::uint16_t Packet::StoredCheckValue() const
{
    if (m_length < kCheckSize || static_cast<std::uint64_t>(m_length) > m_bytes.size())
        return 0;
    return getBigEndian16(m_bytes.data() + m_length - kCheckSize);
}

std::int32_t Packet::LengthField() const
{
    if (m_length < kLeadSize || m_bytes.size() < kLeadSize)
        return 0;
    return static_cast<std::int32_t>(getBigEndian32(m_bytes.data() + 2));
}

bool Packet::IsValid(bool requireData) const
{
    // Judged as a frame carrying its check value, whatever the flag says now.
    if (m_length < kHeaderSize || static_cast<std::uint64_t>(m_length) > m_bytes.size())
        return false;
    if (requireData && type() != kData)
        return false;
    // Widened to 64 bits because a received length field can be any 32-bit value and adding 8
    // could overflow.
    if (std::int64_t(LengthField()) + kHeaderSize != m_length)
        return false;
    return checkValue(true) == StoredCheckValue();
}

void Packet::ClearPacket()
{
    m_length = 0;
    m_checkAppended = false;
}

char Packet::type() const
{
    if (readableLength() < kHeaderSize)
        return 0;
    return static_cast<char>(m_bytes[kTypeOffset]);
}

std::size_t Packet::readableLength() const
{
    if (m_length <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(m_length), m_bytes.size());
}
