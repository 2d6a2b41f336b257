#pragma once

#include "platform/Service.h"

#include <chrono>
#include <cstdint>

namespace platform {

/// Where the program's time comes from; tests put a held or virtual clock in place
/// (Service<ClockService>).
class ClockService {
public:
    virtual ~ClockService() = default;
    /// Milliseconds on a steady clock whose origin stays fixed for the life of the process.
    [[nodiscard]] virtual std::int64_t Milliseconds() = 0;
    /// The wall time.
    virtual std::chrono::system_clock::time_point Now() = 0;

    /// The system's clocks.
    static ClockService& Real();
};

/// Time as the program reads it.
class Clock {
public:
    [[nodiscard]] static std::int64_t Milliseconds()
    {
        return Service<ClockService>::Get().Milliseconds();
    }
    static std::chrono::system_clock::time_point Now()
    {
        return Service<ClockService>::Get().Now();
    }
    /// The steady clock's reading, whatever clock is in use.
    [[nodiscard]] static std::int64_t RealMilliseconds();
};

} // namespace platform
