#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// One frame of the registration line protocol: marker bytes 01 00, a 32-bit length field L,
/// sequence number, type, payload and a 16-bit check value; L + 8 bytes in all. The array's
/// bytes and size are the frame; `length` counts the valid bytes written or received so far.
class Packet {
public:
    static constexpr char kData = 'D';
    static constexpr char kAck = 'Y';
    static constexpr char kNak = 'N';

    /// Markers and length field: what a receiver reads before it knows the frame's size.
    static constexpr int kLeadSize = 6;
    static constexpr int kHeaderSize = 8;
    static constexpr int kCheckSize = 2;
    static constexpr int kSequenceOffset = 6;
    static constexpr int kTypeOffset = 7;
    static constexpr std::int16_t kMaxSequence = 100;
    /// The largest frame a receiver should size its array for; the line sets no limit itself.
    static constexpr std::uint64_t kMaxFrameSize = 65536;

    /// Starts a data packet at once.
    Packet();
    /// Starts a packet of the given type at once.
    explicit Packet(char type);
    virtual ~Packet();

    Packet(const Packet&) = default;
    Packet& operator=(const Packet&) = default;
    Packet(Packet&&) noexcept = default;
    Packet& operator=(Packet&&) noexcept = default;

    /// Empties the packet, advances the sequence and writes the 8-byte header.
    void StartPacket(char type);
    /// Copies count bytes at position `length`, growing the array as needed.
    void Append(const void* bytes, int count);
    /// Appends the check value and fills in the length field.
    void FinishPacket();
    /// Sum of the sequence, type and payload bytes, modulo 65536.
    std::uint16_t CheckValue() const;
    /// The two bytes just before `length`, high byte first; 0 when they are not in the array.
    std::uint16_t StoredCheckValue() const;
    [[nodiscard]] std::int32_t LengthField() const;
    /// A whole frame whose length field matches its size and whose check value adds up.
    [[nodiscard]] bool IsValid(bool requireData) const;
    /// Forgets the valid bytes but keeps the array, ready to receive into.
    void ClearPacket();

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    /// Sizes the array for a receive; bytes past `length` are not cleared.
    void resize(std::size_t size) { m_bytes.resize(size); }

    [[nodiscard]] std::int32_t length() const { return m_length; }
    void setLength(std::int32_t length) { m_length = length; }
    [[nodiscard]] bool checkAppended() const { return m_checkAppended; }
    void setCheckAppended(bool appended) { m_checkAppended = appended; }
    std::int16_t sequence() const { return m_sequence; }
    /// The type byte, or 0 when the header is incomplete.
    char type() const;

    /// Size of the whole frame for a decoded length field, without overflow.
    static std::uint64_t FrameSize(std::uint32_t lengthField) { return lengthField + 8ull; }

private:
    /// How many of `length` bytes really exist in the array.
    std::size_t readableLength() const;
    std::uint16_t checkValue(bool checkAppended) const;

    std::vector<std::uint8_t> m_bytes;
    std::int16_t m_sequence = 0;
    bool m_checkAppended = false;
    std::int32_t m_length = 0;
};
