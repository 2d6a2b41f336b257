#pragma once

#include "platform/Clock.h"
#include "platform/Pause.h"

#include <chrono>
#include <cstdint>

namespace peers {

/// Runs the program's whole sense of time faster for a test: pauses shrink by the factor and
/// the process clock runs 1/factor times as fast, so limits measured on the clock and limits
/// counted in pauses stay in step. Give the peer the same factor.
class ScaledTime final : public platform::ClockService {
public:
    explicit ScaledTime(double factor)
        : m_factor(factor)
        , m_pauses(factor)
        , m_origin(std::chrono::steady_clock::now())
        , m_base(platform::Clock::Milliseconds())
    {
    }

    ScaledTime(const ScaledTime&) = delete;
    ScaledTime& operator=(const ScaledTime&) = delete;

    double Factor() const { return m_factor; }
    /// Simulated milliseconds since the scaling began.
    std::int64_t Elapsed() { return Milliseconds() - m_base; }

    std::int64_t Milliseconds() override
    {
        const double real
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_origin)
                  .count();
        return m_base + static_cast<std::int64_t>(real / m_factor);
    }
    std::chrono::system_clock::time_point Now() override
    {
        return platform::ClockService::Real().Now();
    }

private:
    double m_factor;
    platform::Pause::Scaled m_pauses;
    std::chrono::steady_clock::time_point m_origin;
    std::int64_t m_base;
    platform::ScopedService<platform::ClockService> m_useClock { *this };
    platform::ScopedService<platform::PauseService> m_usePauses { m_pauses };
};

} // namespace peers
