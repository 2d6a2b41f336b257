#pragma once

#include "support/TestTime.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace testsupport {

/// While alive, the held clock runs about two hundred times faster than the real one, so a
/// wait the program times on it (a lock's ten seconds) passes in a fraction of a second.
class FastClock {
public:
    explicit FastClock(HeldClock& clock)
        : m_clock(clock)
    {
        m_clock.Set(0);
        m_thread = std::thread([this] {
            while (!m_done) {
                m_clock.Advance(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FastClock()
    {
        m_done = true;
        m_thread.join();
        m_clock.Set(std::nullopt);
    }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;

private:
    HeldClock& m_clock;
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

} // namespace testsupport
