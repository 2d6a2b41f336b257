/*
 * Checks the process clock against the machine's real clocks and against values that a test puts
 * in its place. The tests drive the substitute held by the fixture and read the result through
 * Clock's static calls, so what one test sets would reach the next if it were not cleared
 * afterwards. Where real time is running, the checks use bounds instead of exact values.
 */
#include "platform/Clock.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::Clock;

class ClockTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;

    void TearDown() override
    {
        m_clock.Set(std::nullopt);
        m_clock.SetNow(std::nullopt);
    }
};

TEST_F(ClockTest, CountsRealMillisecondsFromAFixedOrigin)
{
    auto steadyStart = std::chrono::steady_clock::now();
    std::int64_t first = Clock::Milliseconds();
    std::this_thread::sleep_for(30ms);
    std::int64_t second = Clock::Milliseconds();
    auto steadyMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - steadyStart);

    EXPECT_GE(first, 0);
    EXPECT_GE(second - first, 30);
    // The steady clock is read outside both readings, so its span encloses theirs. The extra 1
    // allows for rounding: a span of 30.9 ms is cut to 30, while two whole readings can differ by
    // 31.
    EXPECT_LE(second - first, steadyMs.count() + 1);
}

TEST_F(ClockTest, TestMillisecondsHoldUntilMovedOrCleared)
{
    std::int64_t real = Clock::Milliseconds();
    // Far enough ahead of real time that a clock still held cannot pass for one that has resumed.
    std::int64_t base = real + 1'000'000;
    m_clock.Set(base);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(Clock::Milliseconds(), base);
    m_clock.Advance(250);
    EXPECT_EQ(Clock::Milliseconds(), base + 250);
    m_clock.Advance(-50);
    EXPECT_EQ(Clock::Milliseconds(), base + 200);

    m_clock.Set(std::nullopt);
    std::int64_t resumed = Clock::Milliseconds();
    EXPECT_GE(resumed, real);
    EXPECT_LT(resumed, base);
}

TEST_F(ClockTest, AdvancingWithoutATestValueHoldsTheClockFromItsReading)
{
    std::int64_t before = Clock::Milliseconds();
    m_clock.Advance(10'000);
    std::int64_t held = Clock::Milliseconds();
    std::int64_t after = Clock::Milliseconds();
    EXPECT_GE(held, before + 10'000);
    // A second 10,000 here would mean the step had been added twice.
    EXPECT_LT(held, before + 20'000);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(after, held);
    EXPECT_EQ(Clock::Milliseconds(), held);
}

TEST_F(ClockTest, TestNowReplacesTheWallTimeUntilCleared)
{
    auto fixed = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000'000));
    m_clock.SetNow(fixed);
    EXPECT_EQ(Clock::Now(), fixed);

    m_clock.SetNow(std::nullopt);
    auto before = std::chrono::system_clock::now();
    auto now = Clock::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::chrono::system_clock::now());
}

} // namespace
