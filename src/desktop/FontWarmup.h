#pragma once

#include <thread>

namespace platform {

/// Reads the system's font configuration on a thread of its own while the program connects to
/// the display, so that the first text laid out does not wait for it.
class FontWarmup {
public:
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    /// Returns once the configuration is read; call it before the first text is laid out, so
    /// that it is not read twice at once.
    void Wait();

private:
    std::thread m_thread;
};

} // namespace platform
