#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// What the in-memory serial port plays: the far end's bytes in turns, separated by
/// kTurnMark. A turn is heard once the program has written something or has found the line
/// quiet, as a modem answers a command or a server speaks in its own time; readers take at
/// most chunk bytes at once. When every turn has been read, the far end has hung up: the
/// line fails.
namespace memoryline {

inline constexpr std::string_view kTurnMark = "~~~";

void Load(const std::uint8_t* bytes, std::size_t size, int chunk);
/// How many bytes the program has written to the port since the last Load.
std::size_t Written();

} // namespace memoryline
