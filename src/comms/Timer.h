#pragma once

#include <cstdint>

/// A stopwatch on the process clock, started when made.
class Timer {
public:
    Timer();
    virtual ~Timer();
    Timer(const Timer&) = default;
    Timer& operator=(const Timer&) = default;

    virtual std::int64_t ElapsedSeconds() const;
    virtual std::int64_t ElapsedMinutes() const;
    virtual std::int64_t ElapsedHundredths() const;
    virtual void Restart();

private:
    std::int64_t Elapsed() const;

    std::int64_t m_start = 0;
};
