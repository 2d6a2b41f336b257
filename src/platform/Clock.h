#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

/// Time as the program reads it, with a test hook to hold it still.
class Clock {
public:
    /// Milliseconds on a steady clock whose origin stays fixed for the life of the process.
    static std::int64_t Milliseconds();
    /// The wall time.
    static std::chrono::system_clock::time_point Now();

    /// While set, Milliseconds returns this value; nullopt brings back the real clock.
    static void SetTestMilliseconds(std::optional<std::int64_t> ms);
    /// Moves the test value on, first holding the clock at its current reading if it is not set.
    static void AdvanceTestMilliseconds(std::int64_t delta);
    /// While set, Now returns this time.
    static void SetTestNow(std::optional<std::chrono::system_clock::time_point> t);
};

} // namespace platform
