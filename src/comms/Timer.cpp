/*
 * Measures milliseconds as the clock's present reading minus the stored start; the coarser units
 * come from integer division, which drops fractions.
 */
#include "comms/Timer.h"

#include "platform/Clock.h"

Timer::Timer()
    : m_start(platform::Clock::Milliseconds())
{
}

Timer::~Timer() = default;

std::int64_t Timer::Elapsed() const
{
    return platform::Clock::Milliseconds() - m_start;
}

std::int64_t Timer::ElapsedSeconds() const
{
    return Elapsed() / 1000;
}

std::int64_t Timer::ElapsedMinutes() const
{
    return Elapsed() / 60000;
}

std::int64_t Timer::ElapsedHundredths() const
{
    // Multiplying first keeps the hundredths: 1234 ms gives 123400 / 1000 = 123.
    return Elapsed() * 100 / 1000;
}

void Timer::Restart()
{
    m_start = platform::Clock::Milliseconds();
}
