/*
 * Measures elapsed time from a stored start; a copy takes that start with it and so runs on from
 * the same moment as its source.
 */
#pragma once

#include <cstdint>

/// A stopwatch on the process clock, started when made.
class Timer {
public:
    Timer();
    virtual ~Timer();
    Timer(const Timer&) = default;
    Timer& operator=(const Timer&) = default;

    [[nodiscard]] virtual std::int64_t ElapsedSeconds() const;
    [[nodiscard]] virtual std::int64_t ElapsedMinutes() const;
    [[nodiscard]] virtual std::int64_t ElapsedHundredths() const;
    virtual void Restart();

private:
    [[nodiscard]] std::int64_t Elapsed() const;

    std::int64_t m_start = 0;
};
