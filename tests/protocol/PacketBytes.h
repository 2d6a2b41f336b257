/*
 * Small builders that let the protocol tests spell out frames byte by byte, apart from the code
 * under test; Join strings the pieces together and Finished wraps them into a packet.
 */
#pragma once

#include "protocol/Packet.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Covers what length() says, so restore a length moved by a walk first.
inline Bytes FrameOf(const Packet& packet)
{
    return Bytes(packet.data(), packet.data() + packet.length());
}

inline Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes BigEndian(std::uint32_t value)
{
    return { std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
        std::uint8_t(value) };
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/// A finished data packet carrying payload, as the other side would send it.
inline Packet Finished(const Bytes& payload, char type = Packet::kData)
{
    Packet packet(type);
    packet.Append(payload.data(), static_cast<int>(payload.size()));
    // Has to come after the payload, which the check value covers.
    packet.FinishPacket();
    return packet;
}

} // namespace testsupport
