#pragma once

#include "platform/Clock.h"
#include "platform/Pause.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace peers {

/// Runs the program's whole sense of time faster for a test: pauses shrink by the factor and
/// the process clock runs 1/factor times as fast, so limits measured on the clock and limits
/// counted in pauses stay in step. Give the peer the same factor.
class ScaledTime {
public:
    explicit ScaledTime(double factor)
        : m_factor(factor)
        , m_origin(std::chrono::steady_clock::now())
        , m_base(platform::Clock::Milliseconds())
    {
        platform::Pause::SetTestTimeFactor(factor);
        Tick();
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                Tick();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }

    ~ScaledTime()
    {
        m_stop.store(true);
        m_thread.join();
        platform::Clock::SetTestMilliseconds(std::nullopt);
        platform::Pause::SetTestTimeFactor(1.0);
    }

    ScaledTime(const ScaledTime&) = delete;
    ScaledTime& operator=(const ScaledTime&) = delete;

    double Factor() const { return m_factor; }
    /// Simulated milliseconds since the scaling began.
    std::int64_t Elapsed() const { return platform::Clock::Milliseconds() - m_base; }

private:
    void Tick()
    {
        const double real
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_origin)
                  .count();
        platform::Clock::SetTestMilliseconds(m_base + static_cast<std::int64_t>(real / m_factor));
    }

    double m_factor;
    std::chrono::steady_clock::time_point m_origin;
    std::int64_t m_base;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace peers
