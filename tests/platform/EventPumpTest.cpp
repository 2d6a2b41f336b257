/*
 * Checks that a pump first handles the Qt events that are waiting and then calls the idle callback
 * once. Work queued by Post shows whether events were handled, and counters or a trace kept by the
 * test show when the callback ran. The callback is shared by the whole process, so the fixture
 * clears it after each test.
 */
#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using platform::EventPump;

// Queues work for the event loop, to show whether a pump handled it.
void Post(bool* ran)
{
    // The queued type is needed because a call on the same thread would otherwise run at once and
    // show nothing about the pump. The flag must outlive the delivery.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
}

class EventPumpTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The callbacks hold references to locals of the finished test, so the callback goes
        // before events are handled again.
        EventPump::SetIdleCallback({});
        QCoreApplication::processEvents();
    }
};

TEST_F(EventPumpTest, HandlesPendingEventsThenCallsTheCallback)
{
    bool ran = false;
    int calls = 0;
    bool ranBeforeCallback = false;
    EventPump::SetIdleCallback([&] {
        ++calls;
        ranBeforeCallback = ran;
    });
    Post(&ran);
    EventPump::Pump();
    EXPECT_TRUE(ran);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ranBeforeCallback);
}

TEST_F(EventPumpTest, CallsTheCallbackOncePerPumpUntilCleared)
{
    int calls = 0;
    EventPump::SetIdleCallback([&] { ++calls; });
    EventPump::Pump();
    EventPump::Pump();
    EXPECT_EQ(calls, 2);

    EventPump::SetIdleCallback({});
    bool ran = false;
    Post(&ran);
    EventPump::Pump();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ran);
}

TEST_F(EventPumpTest, PumpFromTheCallbackHandlesEventsButDoesNotRecurse)
{
    int calls = 0;
    bool nestedRan = false;
    EventPump::SetIdleCallback([&] {
        ++calls;
        Post(&nestedRan);
        // The event was posted after the outer pump had handled its own, so the nested pump has to
        // deliver it, without calling the callback again.
        EventPump::Pump();
    });
    EventPump::Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nestedRan);

    EventPump::Pump();
    EXPECT_EQ(calls, 2);
}

TEST_F(EventPumpTest, ACallbackThatThrowsDoesNotDisableTheNextOne)
{
    int calls = 0;
    EventPump::SetIdleCallback([&] {
        if (++calls == 1)
            throw std::runtime_error("first");
    });
    EXPECT_THROW(EventPump::Pump(), std::runtime_error);
    EventPump::Pump();
    EXPECT_EQ(calls, 2);
}

TEST_F(EventPumpTest, ACallbackMayReplaceOrClearItselfWhileRunning)
{
    std::string trace;
    EventPump::SetIdleCallback([&] {
        trace += "first;";
        EventPump::SetIdleCallback([&] {
            trace += "second;";
            EventPump::SetIdleCallback({});
            trace += "cleared;";
        });
        // This line still uses the captured trace after the replacement, so the running callback
        // must stay alive until it returns.
        trace += "replaced;";
    });
    EventPump::Pump();
    EventPump::Pump();
    EventPump::Pump();
    EXPECT_EQ(trace, "first;replaced;second;cleared;");
}

} // namespace
