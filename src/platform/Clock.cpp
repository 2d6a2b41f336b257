/*
 * Supplies the system's wall time, and milliseconds counted on the steady clock from an origin
 * taken during start-up. The service object forwards to the static reading, so both count from the
 * same origin.
 */
#include "platform/Clock.h"

namespace platform {

namespace {

std::chrono::steady_clock::time_point Origin()
{
    // Being local to the function, it is set even when another file's start-up code reads the
    // clock first.
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return origin;
}

// Take the origin while the process starts rather than at the first reading.
[[maybe_unused]] const std::chrono::steady_clock::time_point kStartup = Origin();

class SystemClock final : public ClockService {
public:
    std::int64_t Milliseconds() override { return Clock::RealMilliseconds(); }
    std::chrono::system_clock::time_point Now() override
    {
        return std::chrono::system_clock::now();
    }
};

} // namespace

ClockService& ClockService::Real()
{
    static SystemClock clock;
    return clock;
}

std::int64_t Clock::RealMilliseconds()
{
    auto elapsed = std::chrono::steady_clock::now() - Origin();
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

} // namespace platform
