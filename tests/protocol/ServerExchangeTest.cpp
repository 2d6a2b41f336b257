// The server's side of the exchange, fed bytes and watched for the frames it sends; the
// client's frames are made by the client's own packet code, so the two sides check each other.

#include "protocol/ServerExchange.h"
#include "PacketBytes.h"
#include "protocol/Packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::FrameOf;
using testsupport::Text;

class RecordingPeer : public ServerExchange::Peer {
public:
    void SendFrame(const Bytes& frame, const char* what) override
    {
        sent.push_back(what);
        frames.push_back(frame);
    }
    void RegistrationReceived(std::vector<Bytes> payloads) override
    {
        received.push_back(std::move(payloads));
    }
    void ExchangeFinished(ServerExchange::Outcome outcome) override { outcomes.push_back(outcome); }

    std::vector<std::string> sent;
    std::vector<Bytes> frames;
    std::vector<std::vector<Bytes>> received;
    std::vector<ServerExchange::Outcome> outcomes;
};

const std::vector<Bytes> kPayloads
    = { Text(std::string("TYPE:Register\0", 14)), Text(std::string("PROD:LDGL\0ZZZZ::\0\0", 18)),
          Text(std::string("LNAM:Smith\0ZZZZ::\0\0", 19)) };

Bytes DataFrame(const Bytes& payload)
{
    return FrameOf(testsupport::Finished(payload));
}

void FeedBytewise(ServerExchange& exchange, const Bytes& bytes)
{
    for (std::uint8_t byte : bytes)
        exchange.Feed(&byte, 1);
}

class ServerExchangeTest : public ::testing::Test {
protected:
    RecordingPeer peer;
    ServerExchange exchange { peer, ServerExchange::Settings {} };
};

TEST_F(ServerExchangeTest, AWholeRegistrationIsAcknowledgedStoredAndAnswered)
{
    exchange.Start();
    ASSERT_EQ(peer.frames.at(0), FrameOf(testsupport::Finished({}, Packet::kNak)));
    const Bytes noise = { 0x55, 0x01, 0x7E };
    for (const Bytes& payload : kPayloads) {
        FeedBytewise(exchange, noise);
        FeedBytewise(exchange, DataFrame(payload));
    }
    EXPECT_EQ(peer.sent, (std::vector<std::string> { "start", "ack", "ack", "ack" }));
    ASSERT_EQ(peer.received.size(), 1u);
    EXPECT_EQ(peer.received[0], kPayloads);
    EXPECT_EQ(exchange.state(), ServerExchange::State::Storing);
    EXPECT_EQ(exchange.noiseBytes(), 3 * noise.size());

    // The client's resend while the store works is acknowledged and not delivered again.
    const Bytes last = DataFrame(kPayloads[2]);
    exchange.Feed(last.data(), last.size());
    EXPECT_EQ(peer.sent.back(), "ack");
    EXPECT_EQ(peer.received.size(), 1u);

    const Bytes reply = { 'N', 'S', 'C', 'R', 0, 0, 0, 0 };
    exchange.Reply(reply);
    ASSERT_EQ(peer.sent.back(), "reply");
    const Bytes replyFrame = peer.frames.back();
    EXPECT_EQ(replyFrame, DataFrame(reply));
    const Bytes ack = FrameOf(testsupport::Finished({}, Packet::kAck));
    exchange.Feed(ack.data(), ack.size());
    EXPECT_EQ(peer.outcomes, std::vector<ServerExchange::Outcome> { ServerExchange::Outcome::Ok });
    EXPECT_EQ(exchange.state(), ServerExchange::State::Done);
}

TEST_F(ServerExchangeTest, DamagedFramesAreRefusedAndTheStreamResynchronises)
{
    exchange.Start();
    Bytes damaged = DataFrame(kPayloads[0]);
    damaged[9] ^= 0x20;
    // A length field past the limit is a damaged header, not a 2 GB frame to wait for.
    const Bytes huge = { 0x01, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 'D' };
    const Bytes whole = DataFrame(kPayloads[0]);
    const Bytes stream = testsupport::Join({ damaged, huge, whole });
    exchange.Feed(stream.data(), stream.size());
    EXPECT_EQ(peer.sent, (std::vector<std::string> { "start", "nak", "ack" }));
    EXPECT_EQ(exchange.accepted(), 1);
    EXPECT_EQ(exchange.pendingBytes(), 0u);
}

TEST_F(ServerExchangeTest, SilenceAsksAgainForWhatIsMissingAndEndsAtTheLimit)
{
    ServerExchange::Settings settings;
    settings.resendLimit = 2;
    ServerExchange limited(peer, settings);
    limited.Start();
    limited.Silence();
    EXPECT_EQ(peer.sent.back(), "start") << "nothing heard yet: the start packet again";
    const Bytes first = DataFrame(kPayloads[0]);
    limited.Feed(first.data(), first.size());
    // Half a frame is given up on silence.
    const Bytes second = DataFrame(kPayloads[1]);
    limited.Feed(second.data(), 5);
    limited.Silence();
    EXPECT_EQ(peer.sent.back(), "nak");
    EXPECT_EQ(limited.pendingBytes(), 0u);
    limited.Silence();
    EXPECT_TRUE(peer.outcomes.empty());
    limited.Silence();
    EXPECT_EQ(
        peer.outcomes, std::vector<ServerExchange::Outcome> { ServerExchange::Outcome::Failed });
    const std::size_t sentBefore = peer.sent.size();
    limited.Feed(second.data(), second.size());
    EXPECT_EQ(peer.sent.size(), sentBefore) << "a finished exchange hears nothing more";
}

TEST_F(ServerExchangeTest, ALostReplyIsOfferedAgainUntilAcknowledged)
{
    exchange.Start();
    for (const Bytes& payload : kPayloads) {
        const Bytes frame = DataFrame(payload);
        exchange.Feed(frame.data(), frame.size());
    }
    exchange.Reply({});
    exchange.Silence();
    const Bytes nak = FrameOf(testsupport::Finished({}, Packet::kNak));
    exchange.Feed(nak.data(), nak.size());
    EXPECT_EQ(peer.sent,
        (std::vector<std::string> { "start", "ack", "ack", "ack", "reply", "reply", "reply" }));
    EXPECT_TRUE(peer.outcomes.empty());
}

} // namespace
