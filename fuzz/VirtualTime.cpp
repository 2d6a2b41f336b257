// Pauses of the fuzzing build: each one moves the program's clock on by its length at once,
// so a run covers the longest waits of a session without spending them.
#include "platform/Clock.h"
#include "platform/Pause.h"

namespace platform {

void Pause::Milliseconds(std::int64_t ms)
{
    if (ms > 0)
        Clock::AdvanceTestMilliseconds(ms);
}

void Pause::Tenths(int tenths)
{
    Milliseconds(static_cast<std::int64_t>(tenths) * 100);
}

// A wait the port times lasts as long as asked: the memory port moves the clock on by it.
std::int64_t Pause::Length(std::int64_t ms)
{
    return ms > 0 ? ms : 0;
}

void Pause::SetTestTimeFactor(double) { }

double Pause::TestTimeFactor()
{
    return 1.0;
}

} // namespace platform
