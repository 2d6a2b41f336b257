#include "protocol/PacketExchanger.h"

#include "comms/SerialDevice.h"
#include "peers/PeerProcess.h"
#include "peers/PtyLine.h"
#include "peers/RegistrationExchange.h"
#include "peers/ScaledTime.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"
#include "protocol/PacketBytes.h"
#include "protocol/ShownTextDisplayer.h"
#include "support/TempEnv.h"
#include "support/TestPorts.h"
#include "support/TestTime.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using peers::Bytes;
using testsupport::ShownTextDisplayer;

constexpr double kFactor = 0.1;

// A reply carrying a field value that looks like a whole acknowledgement, markers and all.
const Bytes kReply = { 'S', 'E', 'T', 'F', 0, 0, 0, 19, 'L', 'N', 'A', 'M', 14, 'Q', 'u', 0x01,
    0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x59, 0x00, 0x5A, 'l', 'l' };

std::string Hex(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
        .toHex()
        .toStdString();
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::size_t Occurrences(const Bytes& haystack, const Bytes& needle)
{
    std::size_t count = 0;
    for (auto at = haystack.begin();
         (at = std::search(at, haystack.end(), needle.begin(), needle.end())) != haystack.end();
         ++at)
        ++count;
    return count;
}

const Bytes kAck = peers::ServerFrame(Packet::kAck, {});
const Bytes kNak = peers::ServerFrame(Packet::kNak, {});

// One exchange between the program's exchanger on a serial device and the simulated server,
// in scaled time.
class ExchangeTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;
    // The flag the user's Cancel raises.
    bool m_cancel = false;

    void SetUp() override { platform::MessageBox::InstallRecorder(); }
    void TearDown() override { platform::MessageBox::RemoveRecorder(); }

    peers::ExchangeOutcome Run(const QStringList& args)
    {
        m_peer = std::make_unique<peers::PeerProcess>(
            QStringList { "--wait-go", "--time-factor", QString::number(kFactor), "--reply-hex",
                QString::fromStdString(Hex(kReply)) }
            + args);
        EXPECT_TRUE(m_peer->Start());
        m_device = std::make_unique<SerialDevice>(m_peer->SlavePath());
        m_device->SetLogDisplayer(&m_log);
        m_device->SetCancelFlag(&m_cancel);
        EXPECT_EQ(m_device->Open(), 0);
        m_peer->Go();
        const std::int64_t start = m_time.Elapsed();
        peers::ExchangeOutcome outcome = peers::RunClientExchange(*m_device, m_packets);
        m_elapsed = m_time.Elapsed() - start;
        if (outcome.completed)
            m_result = m_peer->WaitDone(10000);
        m_device->Close();
        m_peer->Stop();
        return outcome;
    }

    Bytes ReplyFrame() const { return peers::ServerFrame(Packet::kData, kReply); }
    static Bytes FrameOf(const Packet& packet)
    {
        return Bytes(packet.data(), packet.data() + packet.length());
    }

    // Whatever the faults, the server never holds a packet twice or a wrong one: what it
    // accepted is the registration, or a leading part of it.
    void ExpectDeliveredOnceInOrder(bool whole)
    {
        const std::vector<Bytes> accepted = m_peer->Payloads("in-data");
        const std::vector<Bytes> expected = m_packets.Payloads();
        ASSERT_LE(accepted.size(), expected.size());
        for (std::size_t i = 0; i < accepted.size(); ++i)
            EXPECT_EQ(accepted[i], expected[i]) << "packet " << i;
        if (whole) {
            EXPECT_EQ(accepted.size(), expected.size());
        }
    }

    testsupport::TempEnv m_env;
    peers::ScaledTime m_time { kFactor };
    peers::RegistrationPackets m_packets = peers::SampleRegistration();
    ShownTextDisplayer m_log;
    std::unique_ptr<peers::PeerProcess> m_peer;
    std::unique_ptr<SerialDevice> m_device;
    std::int64_t m_elapsed = 0;
    std::string m_result;
};

TEST_F(ExchangeTest, TheHappyPathIsByteForByteOnBothSides)
{
    const peers::ExchangeOutcome outcome = Run({});
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(m_result, "ok");
    EXPECT_EQ(FrameOf(outcome.reply), ReplyFrame());
    EXPECT_EQ(m_peer->Received(), Concat({ m_packets.Frames(), kAck }));
    EXPECT_EQ(m_peer->Sent(), Concat({ kNak, kAck, kAck, kAck, ReplyFrame() }));
    EXPECT_EQ(m_peer->Payloads("in-data"), m_packets.Payloads());
}

TEST_F(ExchangeTest, APacketWhoseAcknowledgementWasLostIsSentAgainAndKeptOnce)
{
    const peers::ExchangeOutcome outcome = Run({ "--fault-out", "2=drop" });
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(m_peer->Count("in-dup"), 1);
    ExpectDeliveredOnceInOrder(true);
    EXPECT_EQ(FrameOf(outcome.reply), ReplyFrame());
}

TEST_F(ExchangeTest, ACorruptedAcknowledgementCausesAResend)
{
    const peers::ExchangeOutcome outcome = Run({ "--fault-out", "2=corrupt" });
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(Occurrences(m_peer->Received(), FrameOf(m_packets.kind)), 2u);
    ExpectDeliveredOnceInOrder(true);
}

TEST_F(ExchangeTest, APacketTheServerRefusesIsSentAgainAndKeptOnce)
{
    const peers::ExchangeOutcome outcome = Run({ "--fault-in", "2=nak" });
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(Occurrences(m_peer->Received(), FrameOf(m_packets.product)), 2u);
    ExpectDeliveredOnceInOrder(true);
}

TEST_F(ExchangeTest, APacketGoesOutAtMostSixTimes)
{
    QStringList args;
    for (int frame = 1; frame <= 8; ++frame)
        args << "--fault-in" << QString("%1=corrupt").arg(frame);
    const peers::ExchangeOutcome outcome = Run(args);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(Occurrences(m_peer->Received(), FrameOf(m_packets.kind)), 6u);
    EXPECT_EQ(m_peer->Count("in-frame"), 6);
    ExpectDeliveredOnceInOrder(false);
}

TEST_F(ExchangeTest, AStartPacketWithAWrongLengthIsRejected)
{
    const peers::ExchangeOutcome outcome = Run({ "--start-length", "4" });
    EXPECT_FALSE(outcome.completed);
    EXPECT_TRUE(m_peer->Received().empty()) << "nothing is sent before a proper start";
    EXPECT_GE(m_peer->Count("out-frame"), 3);
    std::size_t mismatches = 0;
    for (std::size_t at = 0; (at = m_log.text.find("Packet len mismatch", at)) != std::string::npos;
         ++at)
        ++mismatches;
    EXPECT_EQ(mismatches, 3u);
}

// Bad input from the server: each ends with the reply delivered once or a failure within the
// limits of the exchange.
struct BadInputCase {
    const char* name;
    QStringList args;
    bool completes;
};

void PrintTo(const BadInputCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadInputTest : public ExchangeTest, public testing::WithParamInterface<BadInputCase> { };

TEST_P(BadInputTest, EndsCorrectly)
{
    const BadInputCase& c = GetParam();
    const peers::ExchangeOutcome outcome = Run(c.args);
    EXPECT_EQ(outcome.completed, c.completes);
    if (outcome.completed) {
        EXPECT_EQ(FrameOf(outcome.reply), ReplyFrame());
    }
    ExpectDeliveredOnceInOrder(c.completes);
    // Six reads of at most ten seconds of waiting, a drain of ten and their pauses each.
    EXPECT_LE(m_elapsed, 6 * 22'000);
}

INSTANTIATE_TEST_SUITE_P(Server, BadInputTest,
    testing::Values(BadInputCase { "GarbageBeforeTheReply", { "--fault-out", "5=garbage" }, true },
        BadInputCase { "GarbageBeforeAnAcknowledgement", { "--fault-out", "2=garbage" }, true },
        BadInputCase { "AHugeLengthField", { "--fault-out", "5=huge" }, true },
        BadInputCase { "OneByteReads", { "--fault-out", "5=bytewise" }, true },
        BadInputCase { "ADelayedAcknowledgement", { "--fault-out", "3=delay" }, true },
        BadInputCase {
            "AStaleAcknowledgementBeforeASend", { "--fault-out", "2=duplicate" }, true }),
    [](const testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

// The server's reply is one packet of any type and length: a bare acknowledgement too, even
// one that looks like the acknowledgement before it.
TEST_F(ExchangeTest, ABareReplyOfAnyTypeIsTheReply)
{
    struct Case {
        const char* name;
        char type;
        int sequence;
    };
    const Case cases[] = {
        { "a bare Y", Packet::kAck, 2 },
        { "a bare Y like the last acknowledgement", Packet::kAck, 1 },
        { "a bare N", Packet::kNak, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const peers::ExchangeOutcome outcome = Run({ "--reply-type", QString(QChar(c.type)),
            "--reply-sequence", QString::number(c.sequence) });
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(m_result, "ok");
        const auto sum = static_cast<std::uint8_t>(c.sequence + c.type);
        const Bytes bare = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x02,
            static_cast<std::uint8_t>(c.sequence), static_cast<std::uint8_t>(c.type), 0x00, sum };
        EXPECT_EQ(FrameOf(outcome.reply), bare);
        ExpectDeliveredOnceInOrder(true);
    }
}

// A port that reports carrier: a pseudo-terminal has no modem lines, so the test supplies them.
TEST_F(ExchangeTest, ALostCarrierEndsTheExchangeAtOnce)
{
    std::atomic<bool> carrier { true };
    testsupport::PortsWithModemLines ports([&carrier] {
        platform::SerialPort::ModemLines lines;
        lines.carrierDetect = carrier.load();
        return std::optional(lines);
    });
    // The far end goes quiet after its first acknowledgement, and then the carrier drops.
    std::optional<std::int64_t> droppedAt;
    SetIdleCallback([&] {
        const std::size_t first = m_log.text.find(" byte packet");
        if (!droppedAt && first != std::string::npos
            && m_log.text.find(" byte packet", first + 1) != std::string::npos) {
            droppedAt = m_time.Elapsed();
            carrier = false;
        }
    });
    const peers::ExchangeOutcome outcome = Run({ "--silent-after-out", "2" });
    const std::int64_t ended = m_time.Elapsed();
    SetIdleCallback(std::function<void()>());
    EXPECT_FALSE(outcome.completed);
    ASSERT_TRUE(droppedAt);
    EXPECT_LE(ended - *droppedAt, 1000) << "not the silence's own limits";
    EXPECT_NE(m_log.text.find("Carrier lost"), std::string::npos);
}

// A hang-up after any byte either way: an exchange failure, never a crash or a hang. The
// exchange is complete only once the program holds the reply and has sent its
// acknowledgement.
struct HangUpCase {
    bool outgoing;
    int afterBytes;
};

void PrintTo(const HangUpCase& c, std::ostream* out)
{
    *out << (c.outgoing ? "out" : "in") << " after " << c.afterBytes << " bytes";
}

class HangUpTest : public ExchangeTest, public testing::WithParamInterface<HangUpCase> { };

TEST_P(HangUpTest, EndsInAnExchangeFailure)
{
    const HangUpCase& c = GetParam();
    const peers::ExchangeOutcome outcome = Run(
        { c.outgoing ? "--hangup-after-out" : "--hangup-after-in", QString::number(c.afterBytes) });
    const int clientBytes = static_cast<int>(m_packets.Frames().size());
    // Once the user packet is in, the program has sent all it must but its last
    // acknowledgement, which it does not wait on.
    const bool expected = !c.outgoing && c.afterBytes > clientBytes;
    EXPECT_EQ(outcome.completed, expected) << (c.outgoing ? "out " : "in ") << c.afterBytes;
    ExpectDeliveredOnceInOrder(false);
    EXPECT_LE(m_elapsed, 6 * 22'000);
}

std::vector<HangUpCase> HangUpCases()
{
    const peers::RegistrationPackets packets = peers::SampleRegistration();
    const int in = static_cast<int>(packets.Frames().size()) + static_cast<int>(kAck.size());
    const int out = 4 * static_cast<int>(kAck.size())
        + static_cast<int>(peers::ServerFrame(Packet::kData, kReply).size());
    std::vector<HangUpCase> cases;
    for (int at = 0; at < out; ++at)
        cases.push_back({ true, at });
    // Every byte around each frame boundary, and every fifth byte inside the frames; a hang-up
    // before the first byte in would leave no line to open.
    const int boundaries[] = { 0, static_cast<int>(packets.kind.length()),
        static_cast<int>(packets.kind.length() + packets.product.length()),
        static_cast<int>(packets.Frames().size()), in };
    for (int at = 1; at < in; ++at) {
        bool near = at % 5 == 0;
        for (int boundary : boundaries)
            near = near || (at >= boundary - 2 && at <= boundary + 7);
        if (near)
            cases.push_back({ false, at });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Bytes, HangUpTest, testing::ValuesIn(HangUpCases()),
    [](const testing::TestParamInfo<HangUpCase>& info) {
        return std::string(info.param.outgoing ? "Out" : "In")
            + std::to_string(info.param.afterBytes);
    });

TEST_F(ExchangeTest, CancelEndsTheExchangeAtTheNextCheck)
{
    int pumps = 0;
    // The user presses Cancel a few polls into the wait for the start packet.
    SetIdleCallback([this, &pumps] {
        if (++pumps == 5)
            m_cancel = true;
    });
    const peers::ExchangeOutcome outcome = Run({ "--silent" });
    SetIdleCallback(std::function<void()>());
    EXPECT_FALSE(outcome.completed);
    // Far sooner than the silence alone would have ended it.
    EXPECT_LE(m_elapsed, 5'000);
}

// The receiving rules, with the far end of the line written by the test itself.
class ReceiveRulesTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        m_pauses.SetFactor(0.01);
        ASSERT_TRUE(m_line.IsReady());
        m_line.Device().SetLogDisplayer(&m_log);
    }
    void TearDown() override { m_pauses.SetFactor(1.0); }

    void Feed(const Bytes& bytes)
    {
        ASSERT_TRUE(m_line.Feed(std::string(bytes.begin(), bytes.end())));
    }
    Bytes Receive(bool acknowledge = true)
    {
        Packet packet;
        m_exchanger.ReceivePacket(packet, acknowledge, false, 0);
        return Bytes(packet.data(), packet.data() + packet.length());
    }

    testsupport::TempEnv m_env;
    peers::PtyLine m_line;
    ShownTextDisplayer m_log;
    PacketExchanger m_exchanger { false, &m_line.Device() };
};

TEST_F(ReceiveRulesTest, ARepeatedPacketIsAcknowledgedAndDroppedButLaterDeliveredAgain)
{
    const Bytes a = peers::ServerFrame(Packet::kData, { 'A' });
    const Bytes b = peers::ServerFrame(Packet::kData, { 'B', 'B' });
    Feed(Concat({ a, a, b }));
    EXPECT_EQ(Receive(), a);
    EXPECT_EQ(Receive(), b);
    Feed(a);
    EXPECT_EQ(Receive(), a);
    const std::string acks = m_line.Collect();
    EXPECT_EQ(Bytes(acks.begin(), acks.end()), Concat({ kAck, kAck, kAck, kAck }));
}

TEST_F(ReceiveRulesTest, WithoutAnExtraSendARepeatedAcknowledgementIsTheAnswer)
{
    Feed(kAck);
    EXPECT_EQ(m_exchanger.AwaitAck(), Packet::kAck);
    // Nothing was sent twice, so the same bytes again are the other side's answer, and so is a
    // bare negative acknowledgement.
    Feed(kAck);
    EXPECT_EQ(Receive(), kAck);
    Feed(kNak);
    EXPECT_EQ(Receive(), kNak);
    const std::string acks = m_line.Collect();
    EXPECT_EQ(Bytes(acks.begin(), acks.end()), Concat({ kAck, kAck }))
        << "every answer is acknowledged";
}

TEST_F(ReceiveRulesTest, ALengthFieldAbove65536IsABadHeader)
{
    Feed({ 0x01, 0x00, 0x00, 0x01, 0x00, 0x01 });
    EXPECT_THROW(Receive(false), ExchangeFailure);
    EXPECT_NE(m_log.text.find("In ReceivePacket only got 6"), std::string::npos);
    EXPECT_EQ(m_log.text.find("Need "), std::string::npos) << "no body is awaited";
}

TEST_F(ReceiveRulesTest, AShortBodyNeverPassesForAWholeFrame)
{
    // A whole frame first, so the packet's array holds its bytes.
    const Bytes whole = peers::ServerFrame(Packet::kData, { 'x', 'y', 'z' });
    Feed(whole);
    Packet packet;
    m_exchanger.ReceivePacket(packet, false, false, 0);
    ASSERT_TRUE(packet.IsValid(false));
    Feed(Bytes(whole.begin(), whole.end() - 3));
    m_exchanger.ReceivePacket(packet, false, false, 0);
    EXPECT_FALSE(packet.IsValid(false));
    EXPECT_NE(m_log.text.find("Wrong Number Read"), std::string::npos);
}

struct AckCase {
    const char* name;
    Bytes frame;
    char answer;
};

void PrintTo(const AckCase& c, std::ostream* out)
{
    *out << c.name;
}

class AwaitAckTest : public ReceiveRulesTest, public testing::WithParamInterface<AckCase> { };

TEST_P(AwaitAckTest, OnlyAValidAcknowledgementCounts)
{
    Feed(GetParam().frame);
    EXPECT_EQ(m_exchanger.AwaitAck(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Frames, AwaitAckTest,
    testing::Values(AckCase { "Ack", kAck, 'Y' }, AckCase { "Nak", kNak, 'N' },
        AckCase { "AckWithABadCheck",
            { 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x59, 0x00, 0x5B }, 'N' },
        AckCase { "DataPacket", peers::ServerFrame(Packet::kData, { 'Y' }), 'N' }),
    [](const testing::TestParamInfo<AckCase>& info) { return info.param.name; });

TEST(PacketExchangerTest, DuplicatesAreJudgedByLengthFieldAndCheckValueAlone)
{
    PacketExchanger exchanger(false, nullptr);
    const Packet packet = testsupport::Finished({ 'A', 'B' });
    // Swapped bytes keep length and sum: the rule, like the check value, cannot tell them.
    const Packet swapped = testsupport::Finished({ 'B', 'A' });
    const Packet other = testsupport::Finished({ 'A', 'C' });
    EXPECT_FALSE(exchanger.IsDuplicate(packet));
    EXPECT_TRUE(exchanger.IsDuplicate(swapped));
    EXPECT_FALSE(exchanger.IsDuplicate(other));
    EXPECT_FALSE(exchanger.IsDuplicate(packet));
}

} // namespace
