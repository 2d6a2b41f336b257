#include "protocol/PacketExchanger.h"

#include "comms/CommDevice.h"
#include "peers/RegistrationExchange.h"
#include "platform/Pause.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"
#include "protocol/PacketBytes.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kAck = peers::ServerFrame(Packet::kAck, {});
// An acknowledgement whose check value is wrong: the packet is sent again.
const Bytes kBadAck = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x59, 0x00, 0x5B };

// The far end as a script: what it answers to each packet the exchanger sends, in order.
class AnsweringLine : public CommDevice {
public:
    AnsweringLine()
        : CommDevice("answering")
    {
    }

    int Open() override { return 0; }
    int Close() override { return 0; }
    int SendPtr(const std::uint8_t*, int) override
    {
        if (!answers.empty()) {
            m_input.insert(m_input.end(), answers.front().begin(), answers.front().end());
            answers.pop_front();
        }
        return 0;
    }
    int ReadAvailable(std::uint8_t* buffer, int maximum, int& count) override
    {
        count = std::min<int>(maximum, static_cast<int>(m_input.size()));
        std::copy_n(m_input.begin(), count, buffer);
        m_input.erase(m_input.begin(), m_input.begin() + count);
        return 0;
    }
    int BytesWaiting() override { return static_cast<int>(m_input.size()); }
    int Reset(int) override { return 0; }

    std::deque<Bytes> answers;

private:
    std::deque<std::uint8_t> m_input;
};

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class StaleAckTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses { 0.01 };

    // Sends one data packet, the far end answering each send as given, then takes the reply as
    // the session does.
    static Bytes SendThenReceive(std::deque<Bytes> answers)
    {
        AnsweringLine line;
        line.answers = std::move(answers);
        PacketExchanger exchanger(false, &line);
        Packet sent = testsupport::Finished({ 'A' });
        exchanger.SendPacket(sent);
        Packet reply;
        exchanger.ReceivePacket(reply, true, false, 0);
        return Bytes(reply.data(), reply.data() + reply.length());
    }
};

// Every acknowledgement has sequence 1, so a server's bare 'Y' reply is byte for byte the
// acknowledgement before it. Only an extra send of the packet can bring a second one.
TEST_F(StaleAckTest, OneLateAcknowledgementIsDroppedPerExtraSendAndNoMore)
{
    const Bytes data = peers::ServerFrame(Packet::kData, { 'R' });
    struct Case {
        const char* what;
        std::deque<Bytes> answers;
        Bytes reply;
    };
    const Case cases[] = {
        { "one send, a bare Y", { Join({ kAck, kAck }) }, kAck },
        { "one send, data", { Join({ kAck, data }) }, data },
        // The first acknowledgement was damaged, so the packet went twice and the server
        // acknowledged both; its reply is on the way behind the late copy.
        { "a resend, its late copy, a bare Y", { kBadAck, Join({ kAck, kAck, kAck }) }, kAck },
        { "a resend, its late copy, data", { kBadAck, Join({ kAck, kAck, data }) }, data },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SendThenReceive(c.answers), c.reply);
    }
}

} // namespace
