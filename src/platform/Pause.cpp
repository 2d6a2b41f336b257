#include "platform/Pause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <thread>

namespace platform {

namespace {

constexpr std::chrono::hours kLongest(24 * 365 * 100);

std::atomic<double> g_timeFactor { 1.0 };

// What was set on screen just before the pause is painted now: only the pending paint
// requests are delivered, so no input, timer or queued call can run during the pause.
void PaintPending()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

void Pause::Milliseconds(std::int64_t ms)
{
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double, std::milli> length(static_cast<double>(ms) * g_timeFactor.load());
    if (!(length.count() > 0.0))
        return;
    PaintPending();
    // Capped so that absurd lengths cannot overflow the deadline.
    if (length > kLongest)
        length = kLongest;
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(length);
    while (Clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

void Pause::Tenths(int tenths)
{
    Milliseconds(static_cast<std::int64_t>(tenths) * 100);
}

std::int64_t Pause::Length(std::int64_t ms)
{
    const double length = static_cast<double>(ms) * g_timeFactor.load();
    if (!(length > 0.0))
        return 0;
    return static_cast<std::int64_t>(std::ceil(std::min(length, 1e12)));
}

void Pause::SetTestTimeFactor(double factor)
{
    assert(std::isfinite(factor) && factor >= 0.0);
    g_timeFactor.store(factor);
}

double Pause::TestTimeFactor()
{
    return g_timeFactor.load();
}

} // namespace platform
