#pragma once

#include <cstdint>

namespace platform {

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
    static std::int64_t Length(std::int64_t ms);

    /// Scales every pause, so tests need not wait out real delays; 1.0 unless changed.
    static void SetTestTimeFactor(double factor);
    static double TestTimeFactor();
};

} // namespace platform
