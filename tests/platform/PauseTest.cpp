/*
 * Checks that a pause lasts its time, puts the thread to sleep without running Qt events, shrinks
 * by the test factor and ends at once when there is nothing to wait for. The factor set through
 * the fixture reaches the static Pause calls, so it goes back to 1.0 after each test.
 */
#include "platform/Pause.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <functional>

namespace {

using platform::Pause;

double ElapsedMs(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

class PauseTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void TearDown() override { m_pauses.SetFactor(1.0); }
};

TEST_F(PauseTest, HandlesNoEventsWhileItLasts)
{
    // Both events fall due well inside the 100 ms pause, and the loop after it shows that they
    // were held back and not lost.
    bool posted = false;
    bool timed = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
    QTimer::singleShot(10, [&] { timed = true; });

    Pause::Milliseconds(100);
    EXPECT_FALSE(posted);
    EXPECT_FALSE(timed);

    QDeadlineTimer giveUp(5000);
    while (!(posted && timed) && !giveUp.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(timed);
}

TEST_F(PauseTest, SleepsRatherThanSpins)
{
    // std::clock counts processor time, not elapsed time. A wait that spun for 200 ms would use
    // about 200 ms of it, far above the quarter allowed.
    std::clock_t cpuStart = std::clock();
    double wallMs = ElapsedMs([] { Pause::Milliseconds(200); });
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    EXPECT_GE(wallMs, 200.0);
    EXPECT_LT(cpuMs, wallMs / 4);
}

TEST_F(PauseTest, TheTestFactorScalesEveryPause)
{
    m_pauses.SetFactor(0.01);
    EXPECT_EQ(m_pauses.Factor(), 0.01);
    struct Case {
        const char* name;
        std::function<void()> pause;
        double scaledMs;
        double unscaledMs;
    };
    // At a factor of 0.01, 2000 ms become 20, and 50 tenths are 5000 ms and become 50.
    const Case cases[] = {
        { "milliseconds", [] { Pause::Milliseconds(2000); }, 20.0, 2000.0 },
        { "tenths", [] { Pause::Tenths(50); }, 50.0, 5000.0 },
    };
    // A loaded machine may lengthen a sleep, but not to the whole unscaled pause.
    for (const Case& c : cases) {
        double ms = ElapsedMs(c.pause);
        EXPECT_GE(ms, c.scaledMs) << c.name;
        EXPECT_LT(ms, c.unscaledMs) << c.name;
    }
}

TEST_F(PauseTest, NothingToWaitForReturnsAtOnce)
{
    // The lowest values catch arithmetic done before the sign is checked: INT_MIN tenths times 100
    // does not fit an int.
    const std::function<void()> pauses[] = {
        [] { Pause::Milliseconds(0); },
        [] { Pause::Milliseconds(-1); },
        [] { Pause::Milliseconds(INT64_MIN); },
        [] { Pause::Tenths(0); },
        [] { Pause::Tenths(-3); },
        [] { Pause::Tenths(INT_MIN); },
    };
    // A wrongly taken wait would last for ever; the ceiling only has to catch that.
    constexpr double kHangMs = 5000.0;
    for (std::size_t i = 0; i < std::size(pauses); ++i)
        EXPECT_LT(ElapsedMs(pauses[i]), kHangMs) << i;

    // A factor of zero makes even the longest pause nothing, provided that turning INT_MAX tenths
    // into milliseconds does not overflow.
    m_pauses.SetFactor(0.0);
    EXPECT_LT(ElapsedMs([] { Pause::Milliseconds(INT64_MAX); }), kHangMs);
    EXPECT_LT(ElapsedMs([] { Pause::Tenths(INT_MAX); }), kHangMs);
}

} // namespace
