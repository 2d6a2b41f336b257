/*
 * Checks how the base device waits, sends and cuts its names, and with it the message pump, the
 * timer and the descrambling of lines. Most tests feed the device from a queue of chunks and count
 * its reads; the waits for a text use a pseudo-terminal fed beforehand. Pauses, clock and message
 * boxes are process-wide, so the fixture sets them up and puts them back. The queue lives as long
 * as one test, and what one call leaves unread is seen by the next.
 */
#include "comms/CommDevice.h"

#include "comms/Timer.h"
#include "peers/PtyLine.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "protocol/ShownTextDisplayer.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>

namespace {

using platform::Clock;
using platform::Pause;
using testsupport::ShownTextDisplayer;

// The base class's waiting logic, fed by a script of reads: each read hands over the next
// chunk ("" is a read that finds nothing), or one byte every time when steady.
class ScriptedDevice : public CommDevice {
public:
    ScriptedDevice()
        : CommDevice("scripted")
    {
    }

    int Open() override { return 0; }
    int Close() override { return 0; }
    // The bytes are recorded even when the device is cancelled; only the result differs.
    int SendPtr(const std::uint8_t* bytes, int count) override
    {
        sent.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        return m_cancelled ? kCancelled : 0;
    }
    // Hands over at most one chunk per call, however much is asked for. Silence is a result of 0
    // with a count of 0, not an error.
    int ReadAvailable(std::uint8_t* buffer, int maximum, int& count) override
    {
        ++reads;
        count = 0;
        // Time moves with each read, so a time limit can be reached without sleeping. The clock
        // pointer must be set whenever advanceMs is not zero.
        if (advanceMs)
            clock->Advance(advanceMs);
        if (steady) {
            if (maximum > 0) {
                buffer[0] = 'x';
                count = 1;
            }
            return 0;
        }
        if (chunks.empty())
            return 0;
        std::string& chunk = chunks.front();
        // What does not fit stays at the front: "abcd" read with a maximum of 3 gives "abc" and
        // then "d". An empty chunk gives a count of 0 and is used up, which makes it exactly one
        // silent poll.
        count = std::min<int>(maximum, static_cast<int>(chunk.size()));
        std::copy_n(chunk.begin(), count, buffer);
        chunk.erase(0, static_cast<std::size_t>(count));
        if (chunk.empty())
            chunks.pop_front();
        return 0;
    }
    // Sees the front chunk only, so it reports 0 while an empty chunk is next, even if text
    // follows.
    int BytesWaiting() override { return chunks.empty() ? 0 : int(chunks.front().size()); }
    // Lifts the cancellation but leaves the queued chunks in place.
    int Reset(int) override
    {
        m_cancelled = false;
        return 0;
    }

    std::deque<std::string> chunks;
    bool steady = false;
    int advanceMs = 0;
    // Borrowed from the fixture, not owned.
    testsupport::HeldClock* clock = nullptr;
    int reads = 0;
    std::string sent;
};

class CommDeviceTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        // Each poll sleeps a tenth of a second; these tests only count them.
        m_pauses.SetFactor(0.01);
        platform::MessageBox::InstallRecorder();
        platform::MessageBox::ClearShown();
    }
    void TearDown() override
    {
        m_pauses.SetFactor(1.0);
        // Lets go of any time a test has held, so that it does not reach the next one.
        m_clock.Set(std::nullopt);
        platform::MessageBox::RemoveRecorder();
    }

    // Errors and silence both come back as an empty string. The count must not exceed the 64 bytes
    // of the buffer.
    std::string Read(CommDevice& device, int count, int maxIdle)
    {
        std::uint8_t buffer[64] = {};
        const int got = device.ReadStream(buffer, count, maxIdle);
        return got > 0 ? std::string(reinterpret_cast<char*>(buffer), got) : std::string();
    }

    testsupport::TempEnv m_env;
    ScriptedDevice m_device;
};

// The limit is the exact number of reads: a limit of 3 means three empty reads and then the
// timeout.
TEST_F(CommDeviceTest, ComInGivesUpAfterItsPollsOfSilence)
{
    for (std::int16_t polls : { 1, 3 }) {
        m_device.reads = 0;
        std::uint8_t byte = 0;
        EXPECT_EQ(m_device.ComIn(&byte, 1, polls), CommDevice::kTimedOut);
        EXPECT_EQ(m_device.reads, polls) << "maxPolls " << polls;
    }
}

TEST_F(CommDeviceTest, ComInMinCountsSilenceBetweenChunksNotInAll)
{
    std::uint8_t buffer[8] = {};
    // Asking for nothing succeeds at once, without touching the line.
    EXPECT_EQ(m_device.ComInMin(buffer, 0, 5), 0);
    EXPECT_EQ(m_device.reads, 0);

    // Four empty polls in all, but never more than two in a row, and each chunk starts the count
    // again. A limit of 3 is therefore never reached.
    m_device.chunks = { "ab", "", "", "cd", "", "", "ef" };
    EXPECT_EQ(m_device.ComInMin(buffer, 6, 3), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "abcdef");

    // Two empty polls are too many for a limit of two.
    m_device.chunks = { "ab", "", "", "cd" };
    EXPECT_EQ(m_device.ComInMin(buffer, 4, 2), CommDevice::kTimedOut);
}

// ReadStream allows as many idle polls as its limit and stops at the next one, where ComInMin
// already stops on reaching it. With a limit of 2 the first call passes two empty chunks, takes
// "c" and ends on the third empty one after it. The last empty chunk ends the second call, whose
// limit is 0, and leaves "d" for the third.
TEST_F(CommDeviceTest, ReadStreamToleratesIdlePollsUpToItsLimit)
{
    m_device.chunks = { "ab", "", "", "c", "", "", "", "", "d" };
    EXPECT_EQ(Read(m_device, 10, 2), "abc");
    EXPECT_EQ(Read(m_device, 10, 0), "");
    EXPECT_EQ(Read(m_device, 10, 3), "d");
}

// A line that never falls quiet must not hold the caller for ever.
TEST_F(CommDeviceTest, TossInputGivesUpAfterOneSecondOfSteadyInput)
{
    m_clock.Set(50'000);
    m_device.steady = true;
    m_device.advanceMs = 10;
    m_device.clock = &m_clock;
    m_device.SetReadWait(50);
    EXPECT_EQ(m_device.TossInput(1, 100), CommDevice::kTimedOut);
    // One read each 10 ms of the clock until more than a second has passed: no pauses.
    EXPECT_GE(m_device.reads, 100);
    EXPECT_LE(m_device.reads, 102);
    EXPECT_EQ(m_device.ReadWait(), 30) << "the read wait is put back";

    m_device.steady = false;
    m_device.reads = 0;
    m_device.chunks = { "noise", "more" };
    EXPECT_EQ(m_device.TossInput(1, 100), 0);
    // Two reads take the chunks and a third finds nothing, which is the one quiet poll asked for.
    EXPECT_EQ(m_device.reads, 3);
    EXPECT_TRUE(m_device.chunks.empty());
}

// The calls differ in when they look at the flag: ComIn and TossInput after one read,
// WaitForString before any. The bytes taken by that one read are lost to the caller, who gets only
// kCancelled.
TEST_F(CommDeviceTest, ASetCancelFlagIsSeenAfterAtMostOneRead)
{
    m_device.chunks = { "waiting bytes" };
    m_device.SetCancelled(true);
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(m_device.ComIn(buffer, 16, 100), CommDevice::kCancelled);
    EXPECT_EQ(m_device.reads, 1);

    m_device.reads = 0;
    EXPECT_EQ(m_device.WaitForString("bytes", 1000, 0), CommDevice::kCancelled);
    EXPECT_EQ(m_device.reads, 0);
    EXPECT_EQ(m_device.ReadStream(buffer, 16, 100), CommDevice::kCancelled);

    // Even a line that never falls quiet can be left.
    m_device.steady = true;
    m_device.reads = 0;
    EXPECT_EQ(m_device.TossInput(1, 0), CommDevice::kCancelled);
    EXPECT_EQ(m_device.reads, 1);
}

// String resource 9803 of the tests holds "PROF 3", "SET 6:1,4:2", an empty line and "Brevant".
constexpr std::int16_t kLines = 9803;

// Lines are counted from 1, and a terminator of 0 adds nothing, so the three results run together
// as shown.
TEST_F(CommDeviceTest, SendIndirectSendsOneLineWithItsTerminator)
{
    EXPECT_EQ(m_device.SendIndirect(kLines, 1, '\r', false), 0);
    EXPECT_EQ(m_device.SendIndirect(kLines, 2, ' ', false), 0);
    EXPECT_EQ(m_device.SendIndirect(kLines, 4, 0, false), 0);
    EXPECT_EQ(m_device.sent, "PROF 3\rSET 6:1,4:2 Brevant");

    // An empty line, or a missing resource, sends nothing: not even the terminator.
    m_device.sent.clear();
    EXPECT_EQ(m_device.SendIndirect(kLines, 3, '\r', false), 0);
    // A missing resource also returns 0; the only sign of it is the message box.
    EXPECT_EQ(m_device.SendIndirect(9999, 1, '\r', false), 0);
    EXPECT_EQ(m_device.sent, "");
    EXPECT_EQ(platform::MessageBox::ShownBoxes().size(), 1u) << "the missing resource";
}

// The descrambled text goes to the line, while the log gets "(hidden)" in its place.
TEST_F(CommDeviceTest, ADescrambledLineNeverReachesTheLog)
{
    ASSERT_TRUE(platform::Profile::WriteString(kDescrambleKeySetting, "key"));
    ShownTextDisplayer log;
    m_device.SetLogDisplayer(&log);
    EXPECT_EQ(m_device.SendIndirect(kLines, 4, ' ', true), 0);

    std::string expected = "Brevant";
    const std::string key = "key";
    // The key repeats along the text: byte 3 uses key[0] again. The first byte, 'B' (0x42) with
    // 'k' (0x6B), becomes 0x29. The terminator is added afterwards and is not changed.
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<char>(expected[i] ^ key[i % key.size()]);
    EXPECT_EQ(m_device.sent, expected + ' ');
    EXPECT_EQ(log.text.find("Brevant"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("(hidden)"), std::string::npos) << log.text;
}

TEST_F(CommDeviceTest, DescramblingIsItsOwnInverseAndStopsAtAZeroByte)
{
    std::string text = "NUI-4711";
    DescrambleLine(text);
    EXPECT_NE(text, "NUI-4711");
    DescrambleLine(text);
    EXPECT_EQ(text, "NUI-4711");

    // The length is given because the constructor would otherwise stop at the zero byte.
    // Everything from that byte on must stay as it was.
    std::string withZero("ab\0cd", 5);
    DescrambleLine(withZero);
    EXPECT_EQ(withZero.substr(2), std::string("\0cd", 3));

    ASSERT_TRUE(platform::Profile::WriteString(kDescrambleKeySetting, "other key"));
    std::string keyed = "NUI-4711";
    DescrambleLine(keyed);
    std::string builtIn = "NUI-4711";
    // The key is looked up at each call, so removing the setting between the two calls is enough
    // to switch to the built-in key.
    platform::Profile::Remove(kDescrambleKeySetting);
    DescrambleLine(builtIn);
    EXPECT_NE(keyed, builtIn) << "the key is the setting's";
}

TEST_F(CommDeviceTest, NamesAndDialStringsAreCutAt255)
{
    const std::string longText(300, 'n');
    m_device.SetDeviceName(longText);
    EXPECT_EQ(m_device.DeviceName().size(), 255u);
    m_device.SetDialString(longText.c_str());
    EXPECT_EQ(m_device.DialString().size(), 255u);
    // A null dial string is ignored and the earlier one stays.
    m_device.SetDialString(nullptr);
    EXPECT_EQ(m_device.DialString().size(), 255u);
}

// A cancel request is reported through the return value and the second pointer, and the idle step
// is then skipped: the count stays at 1. Without a cancel pointer nothing can be requested.
TEST_F(CommDeviceTest, PumpMessagesRunsTheIdleStepAndReportsACancelRequest)
{
    int steps = 0;
    SetIdleCallback([&steps] { ++steps; });
    bool cancelled = false;
    bool cancel = false;
    EXPECT_FALSE(PumpMessages(&cancel, &cancelled));
    EXPECT_EQ(steps, 1);
    cancel = true;
    EXPECT_TRUE(PumpMessages(&cancel, &cancelled));
    EXPECT_TRUE(cancelled);
    // The callback is global and refers to a local variable, so it has to be taken out before the
    // test returns.
    SetIdleCallback(std::function<void()>());
    EXPECT_FALSE(PumpMessages(nullptr));
    EXPECT_EQ(steps, 1);
}

TEST(TimerTest, ElapsedTimesTruncate)
{
    testsupport::HeldClock m_clock;
    m_clock.Set(10'000);
    Timer timer;
    // 61,999 ms is just short of 62 seconds. Rounding would give 62 and 6200 instead of 61 and
    // 6199.
    m_clock.Set(10'000 + 61'999);
    EXPECT_EQ(timer.ElapsedSeconds(), 61);
    EXPECT_EQ(timer.ElapsedMinutes(), 1);
    EXPECT_EQ(timer.ElapsedHundredths(), 6199);
    timer.Restart();
    EXPECT_EQ(timer.ElapsedHundredths(), 0);
    m_clock.Set(std::nullopt);
}

// WaitForString over a real line: the far end sends, the device waits for a text.
struct WaitCase {
    const char* text;
    const char* arrives;
    bool found;
    // What is still unread after the match.
    const char* rest;
};

// Found by GoogleTest through its name and argument type; it prints the texts quoted and with
// control characters escaped.
void PrintTo(const WaitCase& c, std::ostream* out)
{
    *out << testing::PrintToString(std::string(c.text)) << " in "
         << testing::PrintToString(std::string(c.arrives));
}

class WaitForStringTest : public testing::TestWithParam<WaitCase> {
protected:
    testsupport::TempEnv m_env;
    peers::PtyLine m_line;
};

TEST_P(WaitForStringTest, MatchesWithoutBackTracking)
{
    const WaitCase& c = GetParam();
    ASSERT_TRUE(m_line.IsReady());
    // All the bytes are sent before the wait begins, so the outcome does not depend on timing.
    ASSERT_TRUE(m_line.Feed(c.arrives));
    const int result = m_line.Device().WaitForString(c.text, 30, 0);
    if (!c.found) {
        EXPECT_EQ(result, CommDevice::kTimedOut);
        // After a timeout there is no match, and so no remainder to compare.
        return;
    }
    EXPECT_EQ(result, 0);
    std::uint8_t buffer[64] = {};
    const int got = m_line.Device().ReadStream(buffer, sizeof buffer, 1);
    // A negative result is an error code, not a length, and is treated as nothing read.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), std::max(got, 0)), c.rest);
}

// On a mismatch the matcher starts over and tries the same character as the first one. In
// "coconnected" the second 'c' thus begins a new match. In "aaab" the third 'a' counts as the
// first of "aab", the 'b' then fails, and the text is missed although it is there. In "aaab aab!"
// the later copy is found, leaving "!".
INSTANTIATE_TEST_SUITE_P(Texts, WaitForStringTest,
    testing::Values(WaitCase { "connected", "ccconnected\r\n", true, "\r\n" },
        WaitCase { "connected", "coconnected", true, "" },
        WaitCase { "connected", "CALL connected to 4711", true, " to 4711" },
        WaitCase { "aab", "aaab", false, "" }, WaitCase { "aab", "aaab aab!", true, "!" }));

TEST(WaitForStringSettleTest, SettlingDiscardsWhatFollowsTheText)
{
    testsupport::TempEnv env;
    peers::PtyLine line;
    ASSERT_TRUE(line.IsReady());
    ASSERT_TRUE(line.Feed("SITA NETWORK\r\nWelcome, banner text\r\n"));
    // The last argument asks for settling: after the match, input is thrown away until the line
    // falls quiet. With 0, as in the cases above, the rest stays readable.
    EXPECT_EQ(line.Device().WaitForString("SITA NETWORK", 100, 10), 0);
    EXPECT_EQ(line.Device().BytesWaiting(), 0);
}

} // namespace
