// The exchange against a server at the far end of a line in memory, on virtual time: each
// class of line fault, over many exchanges, costs no real time however long the waits.
#include "comms/SerialDevice.h"
#include "peers/RegistrationExchange.h"
#include "platform/MessageBox.h"
#include "protocol/MemoryServerLine.h"
#include "protocol/PacketExchanger.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using peers::Bytes;

constexpr int kExchanges = 200;
constexpr unsigned kSeed = 20240601;
constexpr double kRate = 0.05;

// Two command records whose lengths must match their contents: 10 is a 4-byte name, a count byte
// and 5 characters, and 4 is a name alone.
const Bytes kReply = { 'S', 'E', 'T', 'F', 0, 0, 0, 10, 'L', 'N', 'A', 'M', 5, 'Q', 'u', 'i', 'l',
    'l', 'H', 'I', 'D', 'F', 0, 0, 0, 4, 'C', 'I', 'T', 'Y' };

// The longest an exchange may take by its own limits: three start reads, six sends of each
// packet with six reads of its acknowledgement, six reads of the reply, each read at most ten
// seconds of waiting, a ten-second drain and their pauses.
constexpr std::int64_t kLongestAllowedMs = (3 + 3 * 6 * 6 + 6) * 22'000;

struct Figures {
    int completed = 0;
    int failed = 0;
    // Failed because the far end hung up: no protocol can finish those.
    int hungUp = 0;
    int deliveredTwice = 0;
    int wrongRecords = 0;
    // Completed with a repeated acknowledgement as the reply.
    int acksTakenAsReply = 0;
    std::int64_t longestMs = 0;
};

// Each fault class of the simulated line, hitting each frame with a chance of 1 in 20.
class ExchangeSoakTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { platform::MessageBox::InstallRecorder(); }
    void TearDown() override { platform::MessageBox::RemoveRecorder(); }

    testsupport::TempEnv m_env;
};

TEST_P(ExchangeSoakTest, TwoHundredExchangesDeliverEachPacketOnceOrFail)
{
    const std::string fault = GetParam();
    const Bytes replyFrame = peers::ServerFrame(Packet::kData, kReply);
    const Bytes bareAck = peers::ServerFrame(Packet::kAck, {});
    Figures figures;
    for (int run = 0; run < kExchanges; ++run) {
        testsupport::VirtualTime time(1'000'000);
        testsupport::MemoryServerLine line(
            time, { fault, kRate, kSeed + static_cast<unsigned>(run), kReply, 5000, 200, 1500 });
        peers::RegistrationPackets packets = peers::SampleRegistration();
        SerialDevice device("/dev/null");
        ASSERT_EQ(device.Open(), 0);
        const std::int64_t start = time.Milliseconds();
        const peers::ExchangeOutcome outcome = peers::RunClientExchange(device, packets);
        figures.longestMs = std::max(figures.longestMs, time.Milliseconds() - start);
        device.Close();

        const std::vector<Bytes>& accepted = line.Accepted();
        const std::vector<Bytes> expected = packets.Payloads();
        bool twice = accepted.size() > expected.size();
        bool wrong = false;
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            twice = twice || std::count(accepted.begin(), accepted.end(), accepted[i]) > 1;
            wrong = wrong || i >= expected.size() || accepted[i] != expected[i];
        }
        if (!outcome.completed) {
            ++figures.failed;
            figures.hungUp += line.HungUp() ? 1 : 0;
        }
        if (outcome.completed) {
            ++figures.completed;
            const Bytes reply(outcome.reply.data(), outcome.reply.data() + outcome.reply.length());
            // A line that repeats the acknowledgement of a packet sent once hands over bytes
            // that are, to the letter, a server's bare 'Y' reply: that one is taken as such.
            const bool repeatedAck = fault == "duplicate" && reply == bareAck;
            figures.acksTakenAsReply += repeatedAck ? 1 : 0;
            wrong = wrong || (reply != replyFrame && !repeatedAck)
                || accepted.size() != expected.size();
        }
        figures.deliveredTwice += twice ? 1 : 0;
        figures.wrongRecords += wrong ? 1 : 0;
        EXPECT_FALSE(wrong) << fault << " run " << run;
    }

    const double rate = 100.0 * figures.completed / kExchanges;
    std::printf("[ SOAK     ] %-9s %d of %d exchanges completed (%.1f%%), failed %d (hung up %d, "
                "other %d), longest %.1f s, delivered twice %d, wrong records %d, "
                "acknowledgements taken as the reply %d\n",
        fault.c_str(), figures.completed, kExchanges, rate, figures.failed, figures.hungUp,
        figures.failed - figures.hungUp, figures.longestMs / 1000.0, figures.deliveredTwice,
        figures.wrongRecords, figures.acksTakenAsReply);
    RecordProperty("completed", figures.completed);
    RecordProperty("failed", figures.failed);
    RecordProperty("hung_up", figures.hungUp);
    RecordProperty("longest_ms", static_cast<int>(figures.longestMs));
    EXPECT_EQ(figures.deliveredTwice, 0);
    EXPECT_EQ(figures.wrongRecords, 0);
    EXPECT_LE(figures.longestMs, kLongestAllowedMs) << "an exchange outran its own limits";
    // Faults the protocol recovers from cost time, not the registration; a hang-up ends it, and
    // nothing else does.
    EXPECT_GE(figures.completed, (kExchanges - figures.hungUp) * 95 / 100);
    if (fault != "hangup") {
        EXPECT_EQ(figures.hungUp, 0);
    }
}

// The fault doubles as the test's name suffix, so a new one may contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Faults, ExchangeSoakTest,
    testing::Values("drop", "corrupt", "duplicate", "delay", "hangup"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
