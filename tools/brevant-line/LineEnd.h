#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peers {

/// What the modem and the PAD need of the line tool they sit in: the way back to the program,
/// the tool's clock (scaled for tests) and its log.
class LineEnd {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Time = double;

    virtual ~LineEnd() = default;

    /// Queues bytes back to the program, paced as the line carries them.
    virtual void ToLine(const Bytes& bytes) = 0;
    virtual void Record(const std::string& line) = 0;
    [[nodiscard]] virtual Time Now() const = 0;
    [[nodiscard]] virtual Time Scaled(int simulatedMs) const = 0;
};

/// Line text for the log: control characters and bytes above 126 spelled out.
std::string Printable(const std::string& text);
/// Lower-case hex, two digits a byte.
std::string Hex(const std::uint8_t* bytes, std::size_t count);

} // namespace peers
