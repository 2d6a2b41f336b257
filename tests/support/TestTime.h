#pragma once

#include "platform/Clock.h"
#include "platform/Pause.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace testsupport {

/// The program's clock, held where the test puts it while this lives; a reading not held
/// comes from the system.
class HeldClock final : public platform::ClockService {
public:
    HeldClock() = default;
    explicit HeldClock(std::int64_t ms)
        : m_ms(ms)
    {
    }

    void Set(std::optional<std::int64_t> ms)
    {
        std::lock_guard lock(m_mutex);
        m_ms = ms;
    }
    /// Moves the held reading on, holding it first at the system's reading if it is not held.
    void Advance(std::int64_t delta)
    {
        std::lock_guard lock(m_mutex);
        m_ms = m_ms.value_or(platform::ClockService::Real().Milliseconds()) + delta;
    }
    void SetNow(std::optional<std::chrono::system_clock::time_point> now)
    {
        std::lock_guard lock(m_mutex);
        m_now = now;
    }

    std::int64_t Milliseconds() override
    {
        std::lock_guard lock(m_mutex);
        return m_ms ? *m_ms : platform::ClockService::Real().Milliseconds();
    }
    std::chrono::system_clock::time_point Now() override
    {
        std::lock_guard lock(m_mutex);
        return m_now ? *m_now : platform::ClockService::Real().Now();
    }

private:
    std::mutex m_mutex;
    std::optional<std::int64_t> m_ms;
    std::optional<std::chrono::system_clock::time_point> m_now;
    platform::ScopedService<platform::ClockService> m_use { *this };
};

/// The program's pauses, scaled by a factor while this lives (1 until set).
class ScaledPauses {
public:
    explicit ScaledPauses(double factor = 1.0)
        : m_pauses(factor)
    {
    }
    void SetFactor(double factor) { m_pauses.SetFactor(factor); }
    double Factor() const { return m_pauses.Factor(); }

private:
    platform::Pause::Scaled m_pauses;
    platform::ScopedService<platform::PauseService> m_use { m_pauses };
};

/// Time that passes only when the program waits: every pause, and every wait the system
/// would time, moves the clock on by its length at once. A session's longest waits then
/// cost no real time, whatever the machine's speed.
class VirtualTime final : public platform::ClockService, public platform::PauseService {
public:
    explicit VirtualTime(std::int64_t startMs = 0)
        : m_ms(startMs)
    {
    }

    void Advance(std::int64_t delta)
    {
        std::lock_guard lock(m_mutex);
        m_ms += std::max<std::int64_t>(delta, 0);
    }
    void SetNow(std::optional<std::chrono::system_clock::time_point> now)
    {
        std::lock_guard lock(m_mutex);
        m_now = now;
    }

    std::int64_t Milliseconds() override
    {
        std::lock_guard lock(m_mutex);
        return m_ms;
    }
    std::chrono::system_clock::time_point Now() override
    {
        std::lock_guard lock(m_mutex);
        return m_now ? *m_now : platform::ClockService::Real().Now();
    }
    void Sleep(std::int64_t ms) override { Advance(ms); }
    // A wait the system times passes at once; whoever waits moves the clock on (Advance).
    std::int64_t Length(std::int64_t ms) override { return std::max<std::int64_t>(ms, 0); }

private:
    std::mutex m_mutex;
    std::int64_t m_ms;
    std::optional<std::chrono::system_clock::time_point> m_now;
    platform::ScopedService<platform::ClockService> m_useClock { *this };
    platform::ScopedService<platform::PauseService> m_usePauses { *this };
};

} // namespace testsupport
