#pragma once

#include <functional>

namespace platform {

/// Lets pending user-interface work run from inside long operations.
class EventPump {
public:
    /// Handles the pending events, when there is an application, then calls the idle callback.
    static void Pump();
    /// The callback run after each pump; an empty one clears it.
    static void SetIdleCallback(std::function<void()> callback);
};

} // namespace platform
