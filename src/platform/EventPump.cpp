#include "platform/EventPump.h"

#include <QCoreApplication>

#include <utility>

namespace platform {

namespace {

struct PumpState {
    std::function<void()> idle;
    bool inIdle = false;
};

PumpState& State()
{
    static PumpState state;
    return state;
}

// Cleared on the way out even when the callback throws.
class IdleGuard {
public:
    IdleGuard() { State().inIdle = true; }
    ~IdleGuard() { State().inIdle = false; }
    IdleGuard(const IdleGuard&) = delete;
    IdleGuard& operator=(const IdleGuard&) = delete;
};

} // namespace

void EventPump::Pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    PumpState& state = State();
    if (state.inIdle || !state.idle)
        return;
    IdleGuard guard;
    // A copy, so the callback may replace or clear itself while it runs.
    std::function<void()> idle = state.idle;
    idle();
}

void EventPump::SetIdleCallback(std::function<void()> callback)
{
    State().idle = std::move(callback);
}

} // namespace platform
