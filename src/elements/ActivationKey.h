#pragma once

class QKeyEvent;

namespace elements {

/// Which keys act on a focused control as a click does.
enum class ActivationKeys {
    /// Enter and the keypad's Enter.
    Enter,
    /// Enter and the space bar.
    EnterOrSpace,
};

/// True when the key, with no modifier but the keypad's, is one of keys.
[[nodiscard]] bool IsActivationKey(const QKeyEvent& event, ActivationKeys keys);

/// Takes an activation key: accepts it and, once per press (never on its auto-repeat), runs
/// activate. False, with the event untouched, for any other key.
template <typename Activate>
[[nodiscard]] bool TakeActivationKey(QKeyEvent& event, ActivationKeys keys, Activate&& activate);

} // namespace elements

#include <QKeyEvent>

namespace elements {

template <typename Activate>
[[nodiscard]] bool TakeActivationKey(QKeyEvent& event, ActivationKeys keys, Activate&& activate)
{
    if (!IsActivationKey(event, keys))
        return false;
    event.accept();
    if (!event.isAutoRepeat())
        activate();
    return true;
}

} // namespace elements
