// The service's side of the exchange fed what a client might send: the frame splitter, the
// server's state machine, the registration's records and their stored form, and the reply.
//
// Byte 0 sets how the rest is cut into reads (1 to 256 bytes each); a zero byte in the choice
// stream also stands for a silence, so resends and give-ups are reached.
#include "protocol/ServerExchange.h"
#include "service/Registration.h"
#include "service/ReplyRules.h"

#include "protocol/ReceivedRegistration.h"

#include <cstdlib>

namespace {

class FuzzPeer : public ServerExchange::Peer {
public:
    void SendFrame(const ServerExchange::Bytes& frame, const char*) override
    {
        if (!ServerExchange::FrameIsValid(frame))
            std::abort();
    }
    void RegistrationReceived(std::vector<ServerExchange::Bytes> payloads) override
    {
        service::IncomingRegistration incoming;
        QString error;
        if (service::MakeIncoming(payloads, "tcp", "127.0.0.1", incoming, error)) {
            if (incoming.digest.size() != 64)
                std::abort();
            reply = rules.Build(DecodeRegistration(payloads), incoming.product, 1, "2026-12-30");
        }
        stored = true;
    }
    void ExchangeFinished(ServerExchange::Outcome) override { }

    service::ReplyRules rules;
    std::vector<std::uint8_t> reply;
    bool stored = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    FuzzPeer peer;
    ServerExchange exchange(peer, ServerExchange::Settings {});
    exchange.Start();
    const std::size_t piece = std::size_t(data[0]) + 1;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t count = std::min(piece, size - at);
        exchange.Feed(data + at, count);
        if (data[at] == 0)
            exchange.Silence();
        if (peer.stored && exchange.state() == ServerExchange::State::Storing)
            exchange.Reply(peer.reply);
    }
    return 0;
}
