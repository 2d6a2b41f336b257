#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

/// While alive, the program's clock runs about two hundred times faster than the real one, so
/// a wait the program times on it (a lock's ten seconds) passes in a fraction of a second.
class FastClock {
public:
    FastClock()
    {
        platform::Clock::SetTestMilliseconds(0);
        m_thread = std::thread([this] {
            while (!m_done) {
                platform::Clock::AdvanceTestMilliseconds(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FastClock()
    {
        m_done = true;
        m_thread.join();
        platform::Clock::SetTestMilliseconds(std::nullopt);
    }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;

private:
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

} // namespace testsupport
