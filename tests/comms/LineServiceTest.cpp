/*
 * Drives LineService as a calling program would, mostly with a scripted modem at the other end of
 * the port. A test opens a line, places a call and lets notifications arrive; the callback appends
 * each one to a single list, which the helpers and tests then search. WaitUntil ties this together
 * by taking in notifications until a condition holds. The calls build on each other: Initialize,
 * Open, MakeCall, then Drop or Close, then Shutdown. A nonzero m_app tells TearDown that a
 * shutdown is still owed, so a test that shuts m_app down itself clears it.
 */
#include "comms/LineService.h"

#include "comms/ScriptedModem.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "platform/SerialPort.h"
#include "support/MemoryLine.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using commstest::ScriptedModem;

using namespace std::chrono_literals;

// Handed to Open and expected back in each notification of that line, which shows that the service
// passes it through.
constexpr std::uintptr_t kInstance = 0x5150;

// One notification as the callback got it. What the parameters mean depends on the message: a
// reply carries the request number and its result, a call state carries the state and its mode.
struct Heard {
    std::uint32_t device;
    std::uint32_t message;
    std::uintptr_t instance;
    std::uintptr_t param1;
    std::uintptr_t param2;
    std::uintptr_t param3;
};

// The callback is a plain function with no way to reach the fixture, so the list is static. It
// outlives the tests, and SetUp and several loops must clear it, or old messages would satisfy new
// waits.
std::vector<Heard>& Notifications()
{
    static std::vector<Heard> heard;
    return heard;
}

void Record(std::uint32_t device, std::uint32_t message, std::uintptr_t instance,
    std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3)
{
    Notifications().push_back(Heard { device, message, instance, param1, param2, param3 });
}

class LineServiceTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        ASSERT_TRUE(m_modem.IsOpen());
        Notifications().clear();
        // Must be set before Initialize, which looks the modem's port up in the profile and fails
        // if it isn't there.
        EXPECT_TRUE(
            platform::Profile::WriteString(LineService::kDeviceSetting, m_modem.SlavePath()));
        // The escape's guard times are real seconds; nothing here depends on their length.
        m_pauses.SetFactor(0.01);
    }
    void TearDown() override
    {
        // A second Shutdown with the same handle returns an error, which is why tests that have
        // done it set m_app to 0.
        if (m_app) {
            EXPECT_EQ(LineService::Shutdown(m_app), 0);
        }
        m_pauses.SetFactor(1.0);
    }

    // Makes the opening calls in order and passes the negotiated version on to Open. It uses
    // EXPECT because a function that returns a value can't use ASSERT; after a failure the line it
    // returns may be 0. The application handle stays in m_app for TearDown.
    LineService::LineHandle OpenLine()
    {
        std::uint32_t devices = 0;
        EXPECT_EQ(LineService::Initialize(&m_app, &Record, "test", &devices), 0);
        std::uint32_t version = 0;
        EXPECT_EQ(LineService::NegotiateAPIVersion(m_app, 0, LineService::kLowestApiVersion,
                      LineService::kApiVersion, &version, nullptr),
            0);
        LineService::LineHandle line = 0;
        const LineService::CallParams params;
        EXPECT_EQ(LineService::Open(m_app, LineService::kLineMapper, &line, version, 0, kInstance,
                      LineService::kPrivilegeNone, LineService::kMediaDataModem, &params),
            0);
        return line;
    }

    // Lets notifications arrive until the condition holds; false when it never did.
    static bool WaitUntil(
        const std::function<bool()>& condition, std::chrono::milliseconds limit = 3s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the deadline, so it gets one more look after the last
        // wait, and a condition that already holds costs no wait.
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            LineService::WaitForNotification(20);
        }
        return true;
    }

    // Looks through everything heard since the list was last cleared, so an earlier message of the
    // same kind counts too.
    static bool HeardMessage(std::uint32_t message)
    {
        for (const Heard& heard : Notifications()) {
            if (heard.message == message)
                return true;
        }
        return false;
    }

    static bool HeardState(std::uint32_t state)
    {
        for (const Heard& heard : Notifications()) {
            // The message has to be checked as well, since the first parameter of a reply is a
            // request number that might equal a state.
            if (heard.message == LineService::kLineCallState && heard.param1 == state)
                return true;
        }
        return false;
    }

    // Places a call and returns once it is connected. The modem's outcome is filed under
    // "5550001", because the hyphen in "555-0001" is dropped before dialling. The trailing text is
    // what the modem sends after its result.
    LineService::CallHandle Connect(LineService::LineHandle line, const std::string& trailing = {})
    {
        m_modem.SetOutcome("5550001", { "CONNECT 2400", trailing });
        LineService::CallHandle call = 0;
        EXPECT_GT(LineService::MakeCall(line, &call, "555-0001", 0, nullptr), 0);
        EXPECT_TRUE(WaitUntil([] { return HeardState(LineService::kCallStateConnected); }));
        return call;
    }

    testsupport::TempEnv m_env;
    ScriptedModem m_modem;
    LineService::AppHandle m_app = 0;
};

TEST_F(LineServiceTest, AMissingModemFailsAsAMissingService)
{
    // A null setting means that none is stored. An empty device name leaves the choice to the
    // setting, and any other name overrides it, whether or not its port exists.
    struct Case {
        const char* name;
        const char* setting;
        const char* deviceName;
        bool found;
    };
    // Kept in a variable because the cases hold pointers into it.
    const std::string slave = m_modem.SlavePath();
    const Case cases[] = {
        { "nothing configured", nullptr, "", false },
        { "configured port absent", "/dev/brevant-no-such-port", "", false },
        { "configured port present", slave.c_str(), "", true },
        { "the caller's device wins", "/dev/brevant-no-such-port", slave.c_str(), true },
        { "the caller's device absent", slave.c_str(), "/dev/brevant-no-such-port", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has stored the scripted modem's port, so the case with nothing configured must
        // remove it.
        if (c.setting)
            EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, c.setting));
        else
            platform::Profile::Remove(LineService::kDeviceSetting);
        // A local handle, shut down in the loop, so that TearDown has nothing left to do.
        LineService::AppHandle app = 0;
        std::uint32_t devices = 0;
        const std::int32_t result
            = LineService::Initialize(&app, &Record, "test", &devices, c.deviceName);
        if (!c.found) {
            // A failed Initialize leaves nothing to shut down.
            EXPECT_EQ(result, LineService::kErrOperationUnavail);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(devices, 1u);
        EXPECT_EQ(LineService::Shutdown(app), 0);
        EXPECT_EQ(LineService::Shutdown(app), LineService::kErrInvalAppHandle);
    }
}

TEST_F(LineServiceTest, NegotiatesVersionOnePointFourAndOpensTheModemOnce)
{
    std::uint32_t devices = 0;
    ASSERT_EQ(LineService::Initialize(&m_app, &Record, "test", &devices), 0);
    struct Case {
        std::uint32_t low;
        std::uint32_t high;
        std::int32_t result;
        std::uint32_t version;
    };
    // The upper half of a version is the major number and the lower half the minor one, so 0x10004
    // is 1.4. The service takes the highest version in the offered range up to its own: 1.0 to 2.0
    // gives 1.4, and 1.3 to 1.3 gives 1.3. A range that starts at 2.0 has nothing in common with
    // it and gives version 0.
    const Case cases[] = {
        { 0x10000, 0x10004, 0, 0x10004 },
        { 0x10000, 0x20000, 0, 0x10004 },
        { 0x10003, 0x10003, 0, 0x10003 },
        { 0x20000, 0x30000, LineService::kErrIncompatibleApiVersion, 0 },
    };
    for (const Case& c : cases) {
        std::uint32_t version = 0;
        EXPECT_EQ(
            LineService::NegotiateAPIVersion(m_app, 0, c.low, c.high, &version, nullptr), c.result);
        EXPECT_EQ(version, c.version);
    }
    std::uint32_t version = 0;
    // Devices count from 0 and there is one, so 1 is already out of range.
    EXPECT_EQ(LineService::NegotiateAPIVersion(m_app, 1, 0x10000, 0x10004, &version, nullptr),
        LineService::kErrBadDeviceId);
    EXPECT_EQ(LineService::NegotiateAPIVersion(m_app + 999, 0, 0x10000, 0x10004, &version, nullptr),
        LineService::kErrInvalAppHandle);

    LineService::LineHandle line = 0;
    // A media mode other than the data modem is refused, and the attempt doesn't keep the modem:
    // the next Open succeeds.
    EXPECT_EQ(LineService::Open(m_app, LineService::kLineMapper, &line, 0x10004, 0, kInstance,
                  LineService::kPrivilegeNone, 0x4, nullptr),
        LineService::kErrInvalMediaMode);
    ASSERT_EQ(LineService::Open(m_app, LineService::kLineMapper, &line, 0x10004, 0, kInstance,
                  LineService::kPrivilegeNone, LineService::kMediaDataModem, nullptr),
        0);
    EXPECT_TRUE(m_modem.WaitForReceived("ATE0Q0V1\r", 1s));
    LineService::LineHandle second = 0;
    // The modem belongs to the first line until that is closed, even for the same application.
    EXPECT_EQ(LineService::Open(m_app, LineService::kLineMapper, &second, 0x10004, 0, kInstance,
                  LineService::kPrivilegeNone, LineService::kMediaDataModem, nullptr),
        LineService::kErrAllocated);
    EXPECT_EQ(LineService::Close(line), 0);
    EXPECT_EQ(LineService::Close(line), LineService::kErrInvalLineHandle);
}

// On a quiet line in memory and virtual time: the waits for the modem's answer cost nothing.
TEST_F(LineServiceTest, AModemThatNeverAnswersIsNoModem)
{
    // These two are gone before TearDown runs, which is why the service is shut down in the test's
    // body.
    testsupport::VirtualTime time(1'000'000);
    testsupport::MemoryLine quiet(time);
    quiet.Load("", 64, testsupport::MemoryLine::AtTheEnd::StayQuiet);
    ASSERT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, "/dev/null"));
    std::uint32_t devices = 0;
    ASSERT_EQ(LineService::Initialize(&m_app, &Record, "test", &devices), 0);
    LineService::LineHandle line = 0;
    // The port opens here but nobody answers, and that is a different error from the one for a
    // port that doesn't exist.
    EXPECT_EQ(LineService::Open(m_app, LineService::kLineMapper, &line, 0x10004, 0, kInstance,
                  LineService::kPrivilegeNone, LineService::kMediaDataModem, nullptr),
        LineService::kErrNoDevice);
    EXPECT_EQ(line, 0u);
    // While the line in memory is still there.
    EXPECT_EQ(LineService::Shutdown(m_app), 0);
    // Keeps TearDown from shutting the service down a second time.
    m_app = {};
}

TEST_F(LineServiceTest, EachDialOutcomeBecomesItsCallState)
{
    struct Case {
        const char* reply;
        std::uint32_t state;
        std::uint32_t mode;
    };
    // The mode tells apart the calls that end up disconnected, and both spellings of the missing
    // dial tone give the same one. A result such as "ERROR", with no reason of its own, becomes
    // the unknown mode.
    const Case cases[] = {
        { "CONNECT 2400", LineService::kCallStateConnected, 0 },
        { "CONNECT", LineService::kCallStateConnected, 0 },
        { "BUSY", LineService::kCallStateBusy, LineService::kBusyStation },
        { "NO CARRIER", LineService::kCallStateDisconnected, LineService::kDisconnectUnavail },
        { "NO ANSWER", LineService::kCallStateDisconnected, LineService::kDisconnectNoAnswer },
        { "NO DIALTONE", LineService::kCallStateDisconnected, LineService::kDisconnectNoDialTone },
        { "NO DIAL TONE", LineService::kCallStateDisconnected, LineService::kDisconnectNoDialTone },
        { "ERROR", LineService::kCallStateDisconnected, LineService::kDisconnectUnknown },
    };
    int number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Notifications().clear();
        // Each case dials a new number, 555101 and up. The same modem collects the commands of all
        // the cases, so a repeated number could be found from an earlier one.
        const std::string dialled = "555" + std::to_string(++number);
        m_modem.SetOutcome(dialled, { c.reply, {} });
        const LineService::LineHandle line = OpenLine();
        LineService::CallHandle call = 0;
        const std::int32_t request = LineService::MakeCall(line, &call, dialled, 0, nullptr);
        ASSERT_GT(request, 0);
        ASSERT_NE(call, 0u);
        // Three notifications make up a dial: the reply to the request, the dialling state and the
        // outcome. The size is asserted before the list is indexed.
        ASSERT_TRUE(WaitUntil([] { return Notifications().size() >= 3; }));
        EXPECT_TRUE(m_modem.Received().find("ATD" + dialled + "\r") != std::string::npos);

        const std::vector<Heard>& heard = Notifications();
        EXPECT_EQ(heard[0].message, LineService::kLineReply);
        // MakeCall returned a positive request number, and the reply names it again with result 0
        // for success.
        EXPECT_EQ(heard[0].param1, static_cast<std::uintptr_t>(request));
        EXPECT_EQ(heard[0].param2, 0u);
        EXPECT_EQ(heard[1].message, LineService::kLineCallState);
        EXPECT_EQ(heard[1].param1, LineService::kCallStateDialing);
        EXPECT_EQ(heard[2].message, LineService::kLineCallState);
        EXPECT_EQ(heard[2].device, call);
        EXPECT_EQ(heard[2].param1, c.state);
        EXPECT_EQ(heard[2].param2, c.mode);
        for (const Heard& h : heard) {
            EXPECT_EQ(h.instance, kInstance);
            EXPECT_EQ(h.param3, 0u) << "the caller owns its call already";
        }
        LineService::CallStatus status;
        EXPECT_EQ(LineService::GetCallStatus(call, &status), 0);
        EXPECT_EQ(status.callState, c.state);
        // Releases the modem, so that the next case can initialise the service and open the line
        // afresh.
        EXPECT_EQ(LineService::Shutdown(m_app), 0);
        m_app = 0;
    }
}

TEST_F(LineServiceTest, AConnectedCallHandsOverThePortWithEverythingAfterTheResult)
{
    const LineService::LineHandle line = OpenLine();
    LineService::DeviceId id;
    // The line itself can be identified without a call; a class the service doesn't know is
    // refused.
    EXPECT_EQ(LineService::GetID(line, 0, 0, LineService::kCallSelectLine, "tapi/line", &id), 0);
    EXPECT_EQ(LineService::GetID(line, 0, 0, LineService::kCallSelectLine, "wave/out", &id),
        LineService::kErrInvalDeviceClass);

    // The server speaks at once: its first bytes share a write with CONNECT.
    const std::string greeting("\x01\x00START", 7);
    // The explicit length of 7 keeps the zero byte: two control bytes and the five letters of
    // START.
    m_modem.SetOutcome("5550001", { "CONNECT 2400", greeting });
    LineService::CallHandle call = 0;
    ASSERT_GT(LineService::MakeCall(line, &call, "555-0001", 0, nullptr), 0);
    // The port isn't handed over while the call is still being dialled.
    EXPECT_EQ(LineService::GetID(0, 0, call, LineService::kCallSelectCall, "comm/datamodem", &id),
        LineService::kErrInvalCallState);
    ASSERT_TRUE(WaitUntil([] { return HeardState(LineService::kCallStateConnected); }));

    ASSERT_EQ(
        LineService::GetID(0, 0, call, LineService::kCallSelectCall, "comm/datamodem", &id), 0);
    ASSERT_TRUE(id.port);
    ASSERT_TRUE(id.port->IsOpen());
    std::string got;
    // The greeting may come in pieces, so each round adds what one read brings until all 7 bytes
    // are there. A read that brings nothing or fails adds nothing, and the time limit ends the
    // wait.
    ASSERT_TRUE(WaitUntil([&] {
        std::uint8_t buffer[64];
        const int n = id.port->Read(buffer, sizeof buffer);
        if (n > 0)
            got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        return got.size() >= greeting.size();
    }));
    // An exact match shows that no rest of the result line came through and that no byte behind it
    // was lost.
    EXPECT_EQ(got, greeting);
    const std::string hello = "hello";
    ASSERT_TRUE(id.port->Write(
        reinterpret_cast<const std::uint8_t*>(hello.data()), static_cast<int>(hello.size()), 500));
    // The carriage return is the end of the dial command, so nothing was sent between that and the
    // caller's first byte.
    EXPECT_TRUE(m_modem.WaitForReceived("\rhello", 1s));

    // Closing the line takes the port with it, even while the caller still holds it.
    EXPECT_EQ(LineService::Close(line), 0);
    EXPECT_FALSE(id.port->IsOpen());
    // The escape is awaited by itself first, then together with the hang-up command that follows
    // it.
    EXPECT_TRUE(m_modem.WaitForReceived("+++", 1s));
    EXPECT_TRUE(m_modem.WaitForReceived("+++ATH0\r", 1s));
}

TEST_F(LineServiceTest, AHangUpMakesTheCallIdleAndClosesTheLine)
{
    struct Case {
        const char* name;
        const char* reply;
    };
    // An empty reply means that the modem reports no result, which leaves the call in the dialling
    // state.
    const Case cases[] = {
        { "while dialling", "" },
        { "while connected", "CONNECT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case hangs up a modem of its own, so the setting must point to the new port before
        // the line is opened.
        ScriptedModem modem;
        EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, modem.SlavePath()));
        Notifications().clear();
        modem.SetOutcome("5550009", { c.reply, {} });
        const LineService::LineHandle line = OpenLine();
        LineService::CallHandle call = 0;
        ASSERT_GT(LineService::MakeCall(line, &call, "5550009", 0, nullptr), 0);
        ASSERT_TRUE(modem.WaitForReceived("ATD5550009\r", 1s));
        ASSERT_TRUE(WaitUntil([] { return HeardState(LineService::kCallStateDialing); }));
        if (*c.reply) {
            ASSERT_TRUE(WaitUntil([] { return HeardState(LineService::kCallStateConnected); }));
        }
        // Marks the end of the messages from dialling, so that what follows can be tied to the
        // hang-up.
        const std::size_t before = Notifications().size();

        modem.HangUp();
        ASSERT_TRUE(WaitUntil([] { return HeardMessage(LineService::kLineClose); }));
        const std::vector<Heard>& heard = Notifications();
        // Exactly two messages may follow, the call going idle and then the line closing. Their
        // device fields differ: the first carries the call's handle, the second the line's.
        ASSERT_EQ(heard.size(), before + 2);
        EXPECT_EQ(heard[before].message, LineService::kLineCallState);
        EXPECT_EQ(heard[before].device, call);
        EXPECT_EQ(heard[before].param1, LineService::kCallStateIdle);
        EXPECT_EQ(heard[before + 1].message, LineService::kLineClose);
        EXPECT_EQ(heard[before + 1].device, line);

        LineService::CallStatus status;
        // The call's handle outlives its line. It still reports the idle state until
        // DeallocateCall, while the line's handle is already refused.
        EXPECT_EQ(LineService::GetCallStatus(call, &status), 0);
        EXPECT_EQ(status.callState, LineService::kCallStateIdle);
        EXPECT_EQ(LineService::DeallocateCall(call), 0);
        EXPECT_EQ(LineService::Close(line), LineService::kErrInvalLineHandle);
        EXPECT_EQ(LineService::Shutdown(m_app), 0);
        m_app = 0;
    }
}

// A modem that ignores the escape would hold the hang-up for its whole wait; a Cancel pressed
// meanwhile is heard, and the modem is put on hook without waiting for it.
TEST_F(LineServiceTest, ACancelDuringTheHangUpEndsTheWaitForTheModem)
{
    const LineService::LineHandle line = OpenLine();
    bool cancel = false;
    // The service gets the address of the flag, so a change made later, during the hang-up, can
    // reach it.
    ASSERT_EQ(LineService::SetAbortFlag(line, &cancel), 0);
    const LineService::CallHandle call = Connect(line);
    // Silenced after connecting, because the dial needs the modem's answer.
    m_modem.SetSilent(true);
    // The timer fires from the event loop while Drop is still running, so the flag can change only
    // if Drop lets events through as it waits.
    QTimer::singleShot(50, [&cancel] { cancel = true; });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GT(LineService::Drop(call, nullptr, 0), 0);
    // Unheard, the silence after the escape is awaited for more than three seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(cancel);
    // The modem never answered the escape, so a hang-up command would have gone to the far end as
    // data.
    EXPECT_EQ(m_modem.Received().find("ATH0"), std::string::npos) << m_modem.Received();
}

TEST_F(LineServiceTest, DropHangsTheModemUpBeforeItReturns)
{
    struct Case {
        const char* name;
        const char* reply;
        const char* hangUp;
    };
    // A connected modem takes commands only after the escape. While it dials, the second carriage
    // return in "ATD5550001\r\rATH0\r" is the character that abandons the dial, and the hang-up
    // command follows at once.
    const Case cases[] = {
        { "connected: escape first", "CONNECT", "+++ATH0\r" },
        { "dialling: any character abandons the dial", "", "ATD5550001\r\rATH0\r" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModem modem;
        EXPECT_TRUE(platform::Profile::WriteString(LineService::kDeviceSetting, modem.SlavePath()));
        Notifications().clear();
        modem.SetOutcome("5550001", { c.reply, {} });
        const LineService::LineHandle line = OpenLine();
        LineService::CallHandle call = 0;
        ASSERT_GT(LineService::MakeCall(line, &call, "5550001", 0, nullptr), 0);
        ASSERT_TRUE(modem.WaitForReceived("ATD5550001\r", 1s));
        const std::uint32_t awaited
            = *c.reply ? LineService::kCallStateConnected : LineService::kCallStateDialing;
        ASSERT_TRUE(WaitUntil([&] { return HeardState(awaited); }));
        // A call can't be released until it is idle.
        EXPECT_EQ(LineService::DeallocateCall(call), LineService::kErrInvalCallState);

        const std::int32_t request = LineService::Drop(call, nullptr, 0);
        ASSERT_GT(request, 0);
        // Read without waiting, because the hang-up must have reached the modem by the time Drop
        // returns.
        EXPECT_NE(modem.Received().find(c.hangUp), std::string::npos) << modem.Received();
        LineService::CallStatus status;
        EXPECT_EQ(LineService::GetCallStatus(call, &status), 0);
        EXPECT_EQ(status.callState, LineService::kCallStateIdle);
        // An idle call can't be dropped again, but it can be released, and after that its handle
        // is unknown.
        EXPECT_EQ(LineService::Drop(call, nullptr, 0), LineService::kErrInvalCallState);
        EXPECT_EQ(LineService::DeallocateCall(call), 0);
        EXPECT_EQ(LineService::GetCallStatus(call, &status), LineService::kErrInvalCallHandle);

        // The reply still comes; the released call's idle state does not.
        const std::size_t before = Notifications().size();
        EXPECT_TRUE(WaitUntil([] { return HeardMessage(LineService::kLineReply); }));
        // This condition never holds, so the call takes in notifications for 200 ms and gives an
        // unwanted idle state time to turn up.
        WaitUntil([] { return false; }, 200ms);
        bool replied = false;
        // Starts behind the messages from dialling, which hold call states and a reply of their
        // own. The request number shows that the reply belongs to Drop.
        for (std::size_t i = before; i < Notifications().size(); ++i) {
            const Heard& heard = Notifications()[i];
            EXPECT_NE(heard.message, LineService::kLineCallState);
            if (heard.message == LineService::kLineReply
                && heard.param1 == static_cast<std::uintptr_t>(request))
                replied = true;
        }
        EXPECT_TRUE(replied);
        EXPECT_EQ(LineService::Shutdown(m_app), 0);
        m_app = 0;
    }
}

TEST_F(LineServiceTest, ANumberCanNeverCarryModemCommands)
{
    const LineService::LineHandle line = OpenLine();
    // One digit more than the longest number that may be dialled.
    const std::string tooLong(LineService::kMaxDialableLength + 1, '5');
    // A semicolon, a carriage return or an ampersand could start another command on the dial line.
    // The empty address and " - " have nothing to dial. TranslateAddress and MakeCall must refuse
    // the same addresses, so skipping the first gets nothing past the second.
    for (const std::string& address : { std::string("555;ATZ"), std::string("555\rATH1"),
             std::string("555&F"), std::string(""), std::string(" - "), tooLong }) {
        SCOPED_TRACE(address);
        LineService::TranslateOutput output;
        EXPECT_EQ(LineService::TranslateAddress(m_app, 0, 0x10004, address, 0, 0, &output),
            LineService::kErrInvalAddress);
        LineService::CallHandle call = 0;
        EXPECT_EQ(
            LineService::MakeCall(line, &call, address, 0, nullptr), LineService::kErrInvalAddress);
        EXPECT_EQ(call, 0u);
    }
    // None of the refused numbers led to a dial command.
    EXPECT_EQ(m_modem.Received().find("ATD"), std::string::npos);

    struct Case {
        const char* address;
        const char* dialable;
    };
    // Brackets, spaces, hyphens and dots are dropped from the dialable form, while the comma, W,
    // T, * and # stay because they mean something to the modem. The displayable form keeps the
    // address as it was given.
    const Case valid[] = {
        { "(555) 010-0199", "5550100199" },
        { "9,W555*70#", "9,W555*70#" },
        { "T1.800.555.0100", "T18005550100" },
    };
    for (const Case& c : valid) {
        LineService::TranslateOutput output;
        EXPECT_EQ(LineService::TranslateAddress(m_app, 0, 0x10004, c.address, 0, 0, &output), 0);
        EXPECT_EQ(output.dialable, c.dialable);
        EXPECT_EQ(output.displayable, c.address);
    }
}

TEST_F(LineServiceTest, OneCallAtATimeAndShutdownSilencesWhatIsQueued)
{
    const LineService::LineHandle line = OpenLine();
    // Without a result the first call keeps dialling, so the line is still busy when the second is
    // tried.
    m_modem.SetOutcome("5550001", { "", {} });
    LineService::CallHandle call = 0;
    ASSERT_GT(LineService::MakeCall(line, &call, "5550001", 0, nullptr), 0);
    LineService::CallHandle second = 0;
    EXPECT_EQ(
        LineService::MakeCall(line, &second, "5550002", 0, nullptr), LineService::kErrCallUnavail);

    // Nothing has waited for notifications since MakeCall, so those of the first call are still
    // queued. Shutdown must discard them and also abandon the dial and hang up.
    EXPECT_EQ(LineService::Shutdown(m_app), 0);
    m_app = 0;
    EXPECT_TRUE(m_modem.WaitForReceived("ATD5550001\r\rATH0\r", 1s));
    // Gives anything still queued 200 ms to arrive before the list is checked.
    WaitUntil([] { return false; }, 200ms);
    EXPECT_TRUE(Notifications().empty());
    // The call went with the service, and its handle is refused, so a null status will do here.
    EXPECT_EQ(LineService::GetCallStatus(call, nullptr), LineService::kErrInvalCallHandle);
}

} // namespace
