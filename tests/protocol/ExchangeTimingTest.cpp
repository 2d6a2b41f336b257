// The exchange's time limits on virtual time, against a far end in memory: the limits are
// counted exactly, however busy the machine.
#include "comms/SerialDevice.h"
#include "peers/RegistrationExchange.h"
#include "platform/MessageBox.h"
#include "protocol/MemoryServerLine.h"
#include "protocol/Packet.h"
#include "protocol/PacketBytes.h"
#include "protocol/ShownTextDisplayer.h"
#include "support/MemoryLine.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using peers::Bytes;

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class ExchangeTimingTest : public testing::Test {
protected:
    // The far end says these turns, then stays on the line and says nothing more.
    peers::ExchangeOutcome Run(const std::string& turns)
    {
        m_line.Load(turns, 64, testsupport::MemoryLine::AtTheEnd::StayQuiet);
        SerialDevice device("/dev/null");
        device.SetLogDisplayer(&m_log);
        EXPECT_EQ(device.Open(), 0);
        const std::int64_t start = m_time.Milliseconds();
        peers::ExchangeOutcome outcome = peers::RunClientExchange(device, m_packets);
        m_elapsed = m_time.Milliseconds() - start;
        device.Close();
        return outcome;
    }

    testsupport::TempEnv m_env;
    testsupport::VirtualTime m_time { 1'000'000 };
    testsupport::MemoryLine m_line { m_time };
    peers::RegistrationPackets m_packets = peers::SampleRegistration();
    testsupport::ShownTextDisplayer m_log;
    std::int64_t m_elapsed = 0;
};

struct SilenceCase {
    const char* name;
    std::string turns;
    // The frames of the registration the program sent before the silence ended it.
    int framesSent;
};

void PrintTo(const SilenceCase& c, std::ostream* out)
{
    *out << c.name;
}

class SilenceTest : public ExchangeTimingTest, public testing::WithParamInterface<SilenceCase> { };

TEST_P(SilenceTest, SilenceFailsAfterSixReadsOfTenSeconds)
{
    const SilenceCase& c = GetParam();
    const peers::ExchangeOutcome outcome = Run(c.turns);
    EXPECT_FALSE(outcome.completed);
    // Six reads, each ten seconds of silence, a second's pause and half a second's drain.
    EXPECT_GE(m_elapsed, 6 * 10'000);
    EXPECT_LE(m_elapsed, 6 * 12'000);
    const Packet* frames[] = { &m_packets.kind, &m_packets.product, &m_packets.user };
    std::string expected;
    for (int i = 0; i < c.framesSent; ++i)
        expected += Text(testsupport::FrameOf(*frames[i]));
    EXPECT_EQ(m_line.Written(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, SilenceTest,
    testing::Values(SilenceCase { "BeforeTheStart", "", 0 },
        SilenceCase { "AfterTheFirstAcknowledgement",
            Text(peers::ServerFrame(Packet::kNak, {}))
                + std::string(testsupport::MemoryLine::kTurnMark)
                + Text(peers::ServerFrame(Packet::kAck, {})),
            2 }),
    [](const testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

// A server that sends nothing but noise once it has started: the program gives up by its own
// limits, whatever the bytes.
TEST(EndlessDataTest, EndlessDataFailsWithinTheLimits)
{
    testsupport::TempEnv env;
    platform::MessageBox::InstallRecorder();
    testsupport::VirtualTime time(1'000'000);
    testsupport::MemoryServerLine line(time, { .endlessNoiseRate = 2400 });
    peers::RegistrationPackets packets = peers::SampleRegistration();
    SerialDevice device("/dev/null");
    ASSERT_EQ(device.Open(), 0);
    const std::int64_t start = time.Milliseconds();
    const peers::ExchangeOutcome outcome = peers::RunClientExchange(device, packets);
    const std::int64_t elapsed = time.Milliseconds() - start;
    device.Close();
    platform::MessageBox::RemoveRecorder();
    EXPECT_FALSE(outcome.completed);
    // Six reads of garbage, each drained for its ten-second limit after a second's pause; a
    // frame header the noise happens to hold adds its own wait.
    EXPECT_GE(elapsed, 6 * 10'000);
    EXPECT_LE(elapsed, 6 * 16'000);
    EXPECT_TRUE(line.Accepted().empty());
}

} // namespace
