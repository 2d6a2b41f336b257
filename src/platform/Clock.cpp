/*
 * Serves steady milliseconds and wall time, each of which a test can replace separately. The
 * replacements sit in one mutex-guarded state that every reading consults before it turns to the
 * real clock.
 */
#include "platform/Clock.h"

#include <mutex>

namespace platform {

namespace {

struct ClockState {
    std::mutex mutex;
    std::optional<std::int64_t> testMilliseconds;
    std::optional<std::chrono::system_clock::time_point> testNow;
};

// A function-local static is built on first use, so the clock also works from initialisers that
// run before this file's own.
ClockState& State()
{
    static ClockState state;
    return state;
}

std::chrono::steady_clock::time_point Origin()
{
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return origin;
}

// Take the origin while the process starts rather than at the first reading.
[[maybe_unused]] const std::chrono::steady_clock::time_point kStartup = Origin();

std::int64_t RealMilliseconds()
{
    auto elapsed = std::chrono::steady_clock::now() - Origin();
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

} // namespace

std::int64_t Clock::Milliseconds()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.testMilliseconds ? *state.testMilliseconds : RealMilliseconds();
}

std::chrono::system_clock::time_point Clock::Now()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.testNow ? *state.testNow : std::chrono::system_clock::now();
}

void Clock::SetTestMilliseconds(std::optional<std::int64_t> ms)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.testMilliseconds = ms;
}

void Clock::AdvanceTestMilliseconds(std::int64_t delta)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    // RealMilliseconds takes no lock, whereas calling Milliseconds here would lock the same mutex
    // twice. With no test value and a reading of 500, a delta of 200 holds the clock at 700.
    state.testMilliseconds = state.testMilliseconds.value_or(RealMilliseconds()) + delta;
}

void Clock::SetTestNow(std::optional<std::chrono::system_clock::time_point> t)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.testNow = t;
}

} // namespace platform
