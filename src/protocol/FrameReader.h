#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/// Cuts a byte stream into whole frames: 01 00, a 32-bit length field L, then L + 2 bytes. A
/// byte that cannot begin a frame, or a length field above the limit, is passed over as noise
/// one byte at a time, so the next frame is found wherever it starts.
class FrameReader {
public:
    using Bytes = std::vector<std::uint8_t>;
    /// The largest length field a frame may carry here; beyond it the header counts as damaged.
    static constexpr std::uint32_t kDefaultMaxLength = 65536;

    explicit FrameReader(std::uint32_t maxLengthField = kDefaultMaxLength);

    void Append(const std::uint8_t* bytes, std::size_t count);
    /// The next whole frame, passing over what cannot start one; nothing until one is whole.
    [[nodiscard]] std::optional<Bytes> Next();
    /// The bytes passed over since the last call, in their order.
    Bytes TakeNoise();
    /// Bytes held of a frame that is not whole yet.
    std::size_t Pending() const { return m_buffer.size() - m_start; }
    /// Gives up the frame begun: its bytes become noise.
    void DropPending();

private:
    [[nodiscard]] bool StartsFrame() const;
    void Compact();

    Bytes m_buffer;
    std::size_t m_start = 0;
    Bytes m_noise;
    std::uint32_t m_maxLength;
};
