#include "platform/Pause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <thread>

namespace platform {

namespace {

constexpr std::chrono::hours kLongest(24 * 365 * 100);

// What was set on screen just before the pause is painted now: only the pending paint
// requests are delivered, so no input, timer or queued call can run during the pause.
void PaintPending()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

PauseService& PauseService::Real()
{
    static Pause::Scaled real(1.0);
    return real;
}

Pause::Scaled::Scaled(double factor)
    : m_factor(1.0)
{
    SetFactor(factor);
}

void Pause::Scaled::SetFactor(double factor)
{
    assert(std::isfinite(factor) && factor >= 0.0 && "a pause factor is finite and not negative");
    m_factor.store(factor);
}

void Pause::Scaled::Sleep(std::int64_t ms)
{
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> length(static_cast<double>(ms) * m_factor.load());
    if (!(length.count() > 0.0))
        return;
    // Capped so that absurd lengths cannot overflow the deadline.
    if (length > kLongest)
        length = kLongest;
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(length);
    while (Clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

std::int64_t Pause::Scaled::Length(std::int64_t ms)
{
    const double length = static_cast<double>(ms) * m_factor.load();
    if (!(length > 0.0))
        return 0;
    return static_cast<std::int64_t>(std::ceil(std::min(length, 1e12)));
}

void Pause::Milliseconds(std::int64_t ms)
{
    if (ms <= 0)
        return;
    PaintPending();
    Service<PauseService>::Get().Sleep(ms);
}

void Pause::Tenths(int tenths)
{
    Milliseconds(static_cast<std::int64_t>(tenths) * 100);
}

std::int64_t Pause::Length(std::int64_t ms)
{
    return Service<PauseService>::Get().Length(ms);
}

} // namespace platform
