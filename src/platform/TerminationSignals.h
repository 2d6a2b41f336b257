#pragma once

namespace platform {

/// The requests to end the program that the system sends (SIGTERM, SIGHUP at a logout,
/// SIGINT): noted, so that long waits end what they started, and the event loop is asked to
/// quit, so that the program saves what it holds and ends cleanly.
class TerminationSignals {
public:
    /// Takes over the three signals; needs the application object for the event loop. Calling
    /// it again changes nothing.
    static void Install();
    /// Whether such a request came since Install.
    [[nodiscard]] static bool Requested();
    /// Test hook: forgets a request that came.
    static void Clear();
};

} // namespace platform
