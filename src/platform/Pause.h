#pragma once

#include "platform/Service.h"

#include <atomic>
#include <cstdint>

namespace platform {

/// How the program's fixed waits are spent; tests put scaled or virtual pauses in place
/// (Service<PauseService>).
class PauseService {
public:
    virtual ~PauseService() = default;
    /// Waits ms milliseconds (more than zero) without handling events.
    virtual void Sleep(std::int64_t ms) = 0;
    /// How long a wait of ms milliseconds that the system times (a poll on a port) lasts, in
    /// real milliseconds.
    [[nodiscard]] virtual std::int64_t Length(std::int64_t ms) = 0;

    /// Real sleeps, scaled by factor (1 for the program, less in tests).
    static PauseService& Real();
};

/// Fixed waits that leave the user interface alone: no events are handled while they last, but
/// what is waiting to be painted is painted first, so a text set before a pause is seen during it.
class Pause {
public:
    /// Sleeps for ms milliseconds; zero or less returns at once.
    static void Milliseconds(std::int64_t ms);
    /// Sleeps for tenths of a second; zero or less returns at once.
    static void Tenths(int tenths);

    /// How long a pause of ms milliseconds lasts, in real milliseconds: the length of a wait
    /// that the system times, such as a poll on a port.
    [[nodiscard]] static std::int64_t Length(std::int64_t ms);

    /// Sleeps of a real length scaled by factor, for tests that run the program's pauses
    /// faster in real time.
    class Scaled;
};

class Pause::Scaled final : public PauseService {
public:
    explicit Scaled(double factor);
    void Sleep(std::int64_t ms) override;
    [[nodiscard]] std::int64_t Length(std::int64_t ms) override;
    double Factor() const { return m_factor.load(); }
    void SetFactor(double factor);

private:
    std::atomic<double> m_factor;
};

} // namespace platform
