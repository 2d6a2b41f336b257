/*
 * Sends text through the write calls of a FileDisplayer and compares the bytes that reach its log
 * file. The fixture opens the log before each test, and Logged reads it back while the displayer
 * still has it open. The first tests cover the forms a write can take, the error text and the
 * disabled state. The last ones cover the minimum interval: the clock is held at chosen values and
 * the pauses are scaled, so LastWriteTime can be checked to the millisecond.
 */
#include "comms/Displayer.h"

#include "comms/FileBytes.h"
#include "comms/FileDisplayer.h"
#include "comms/QStringPrinter.h"
#include "platform/Clock.h"
#include "platform/Pause.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

namespace {

using commstest::FileBytes;
using platform::Clock;
using platform::Pause;

constexpr const char* kLog = "log.txt";

// The shared write logic, watched through the sinks that show it best: a file keeps every raw
// byte, an edit control shows what clearing did.
class DisplayerTest : public testing::Test {
protected:
    testsupport::HeldClock m_clock;
    testsupport::ScaledPauses m_pauses;

    void SetUp() override { ASSERT_TRUE(m_file.OpenFile(kLog)); }
    // Lets the clock go and restores full pauses, since a test may end with the clock held or the
    // pauses scaled down to nothing.
    void TearDown() override
    {
        m_clock.Set(std::nullopt);
        m_pauses.SetFactor(1.0);
    }

    // A file that can't be read gives "<no file>", which no test mistakes for an empty log.
    std::string Logged() const { return FileBytes(kLog).value_or("<no file>"); }

    // Declared before m_file, so the displayer is destroyed first, while the environment still
    // exists.
    testsupport::TempEnv m_env;
    FileDisplayer m_file;
};

TEST_F(DisplayerTest, EveryWriteFormComesDownToTheSameBytes)
{
    struct Case {
        const char* name;
        std::function<void(Displayer&)> write;
        std::string bytes;
    };
    // The first byte is the length: 4 takes "Dial", and the X bytes behind it would show up if the
    // write ran past its count.
    static const unsigned char kPString[] = { 4, 'D', 'i', 'a', 'l', 'X', 'X' };
    static const unsigned char kEmptyPString[] = { 0, 'X' };
    // A null prefix writes nothing even with a line end asked for, while an empty string still
    // gets its line end. WriteNumber adds one unasked. The wide number is minus two to the power
    // 32, which 32 bits can't hold.
    const Case cases[] = {
        { "length bounds the text", [](Displayer& d) { d.Write("abcdef", 3, false); }, "abc" },
        { "line end", [](Displayer& d) { d.Write("ab", 2, true); }, "ab\r\n" },
        { "embedded zero", [](Displayer& d) { d.Write("a\0b", 3, false); },
            std::string("a\0b", 3) },
        { "string", [](Displayer& d) { d.WriteString("Ready", true); }, "Ready\r\n" },
        { "empty string", [](Displayer& d) { d.WriteString("", true); }, "\r\n" },
        { "length prefix", [](Displayer& d) { d.WritePString(kPString, true); }, "Dial\r\n" },
        { "empty prefix", [](Displayer& d) { d.WritePString(kEmptyPString, false); }, "" },
        { "null prefix", [](Displayer& d) { d.WritePString(nullptr, true); }, "" },
        { "number", [](Displayer& d) { d.WriteNumber(2400); }, "2400\r\n" },
        { "negative number", [](Displayer& d) { d.WriteNumber(-17); }, "-17\r\n" },
        { "zero", [](Displayer& d) { d.WriteNumber(0); }, "0\r\n" },
        { "wide number", [](Displayer& d) { d.WriteNumber(-4'294'967'296); }, "-4294967296\r\n" },
        { "character", [](Displayer& d) { d.WriteChar('\xFF'); }, "\xFF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening again empties the log, so each case sees its own bytes alone.
        ASSERT_TRUE(m_file.OpenFile(kLog));
        c.write(m_file);
        EXPECT_EQ(Logged(), c.bytes);
    }
}

TEST_F(DisplayerTest, ShowLastErrorWritesTheSystemTextAndReturnsTheCode)
{
    const std::string expected = std::generic_category().message(ENOENT) + "\r\n";
    // Set after the expected text is built and right before the call, so that nothing in between
    // can change it.
    errno = ENOENT;
    EXPECT_EQ(m_file.ShowLastError(), ENOENT);
    EXPECT_EQ(Logged(), expected);
}

TEST_F(DisplayerTest, DisabledWritesNothingButWriteCharBypasses)
{
    m_clock.Set(1000);
    static const unsigned char kPString[] = { 2, 'o', 'k' };
    // SetEnabled returns the state before the call: true here, false when writing is switched on
    // again below.
    EXPECT_TRUE(m_file.SetEnabled(false));
    m_file.Write("abc", 3, true);
    m_file.WriteString("text", true);
    m_file.WritePString(kPString, true);
    m_file.WriteNumber(5);
    errno = EIO;
    // The code is still returned while its text is held back.
    EXPECT_EQ(m_file.ShowLastError(), EIO);
    EXPECT_EQ(Logged(), "");
    // Writes that were held back leave no time behind, though the clock reads 1000.
    EXPECT_FALSE(m_file.LastWriteTime());

    m_file.WriteChar('x');
    EXPECT_EQ(Logged(), "x");
    EXPECT_FALSE(m_file.SetEnabled(true));
    m_file.WriteString("y", true);
    EXPECT_EQ(Logged(), "xy\r\n");
}

TEST_F(DisplayerTest, MinIntervalSpacesWritesEvenFromClockZero)
{
    // The clock held still stands for a wait that never gets anywhere; a wait that was served
    // still moves the next write on by the whole interval.
    m_pauses.SetFactor(0.0);
    m_clock.Set(0);
    // The interval is in tenths of a second, so 15 means 1500 ms. The call returns the interval it
    // replaces.
    EXPECT_EQ(m_file.SetMinInterval(15), 0);
    EXPECT_EQ(m_file.MinInterval(), 15);

    m_file.WriteString("one", true);
    EXPECT_EQ(m_file.LastWriteTime(), 0);
    // The second write comes at 100 but is due at 0 + 1500, and the third comes at 200 but is due
    // at 1500 + 1500. A last write at time 0 must count as a write, or the second would not be
    // spaced.
    m_clock.Advance(100);
    m_file.WriteString("two", true);
    EXPECT_EQ(m_file.LastWriteTime(), 1500);
    m_clock.Advance(100);
    m_file.WriteString("three", true);
    EXPECT_EQ(m_file.LastWriteTime(), 3000);
    EXPECT_EQ(Logged(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(DisplayerTest, MinIntervalWaitsOnlyForWhatIsLeft)
{
    m_pauses.SetFactor(0.05);
    m_clock.Set(5000);
    m_file.SetMinInterval(10);
    m_file.WriteString("first", false);

    // 700 ms are left of the second; scaled down, the pause still takes 35 ms.
    m_clock.Advance(300);
    // Measured with the steady clock, because the held clock doesn't move during the pause.
    auto start = std::chrono::steady_clock::now();
    m_file.WriteString("second", false);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(35));
    // The time recorded is 5000 + 1000, when the write was due, and not the 5300 on the held
    // clock.
    EXPECT_EQ(m_file.LastWriteTime(), 6000);

    // Once the interval is over, the write happens and counts from the clock.
    m_clock.Set(9000);
    m_file.WriteString("third", false);
    EXPECT_EQ(m_file.LastWriteTime(), 9000);

    // With no interval, a write one millisecond after the last goes out with the clock's own time,
    // 9001.
    EXPECT_EQ(m_file.SetMinInterval(0), 10);
    m_clock.Advance(1);
    m_file.WriteString("fourth", false);
    EXPECT_EQ(m_file.LastWriteTime(), 9001);
    EXPECT_EQ(Logged(), "firstsecondthirdfourth");
}

} // namespace
