#include "protocol/ServerExchange.h"

#include "protocol/Packet.h"

#include <utility>

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

std::uint16_t Sum(const std::vector<std::uint8_t>& frame, std::size_t end)
{
    std::uint16_t sum = 0;
    for (std::size_t i = Packet::kSequenceOffset; i < end; ++i)
        sum = static_cast<std::uint16_t>(sum + frame[i]);
    return sum;
}

} // namespace

ServerExchange::ServerExchange(Peer& peer, Settings settings)
    : m_peer(peer)
    , m_settings(settings)
    , m_reader(settings.maxLengthField)
{
}

ServerExchange::Bytes ServerExchange::MakeFrame(
    char type, const Bytes& payload, std::uint32_t lengthField, std::uint8_t sequence)
{
    Bytes frame;
    frame.reserve(Packet::kHeaderSize + payload.size() + Packet::kCheckSize);
    for (std::uint8_t byte :
        { std::uint8_t(0x01), std::uint8_t(0x00), std::uint8_t(lengthField >> 24),
            std::uint8_t(lengthField >> 16), std::uint8_t(lengthField >> 8),
            std::uint8_t(lengthField), sequence, static_cast<std::uint8_t>(type) })
        frame.push_back(byte);
    for (std::uint8_t byte : payload)
        frame.push_back(byte);
    const std::uint16_t sum = Sum(frame, frame.size());
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

bool ServerExchange::FrameIsValid(const Bytes& frame)
{
    if (frame.size() < Packet::kHeaderSize + Packet::kCheckSize)
        return false;
    const std::uint32_t length = (std::uint32_t(frame[2]) << 24) | (std::uint32_t(frame[3]) << 16)
        | (std::uint32_t(frame[4]) << 8) | std::uint32_t(frame[5]);
    if (frame.size() != Packet::FrameSize(length))
        return false;
    const std::uint16_t stored
        = static_cast<std::uint16_t>((frame[frame.size() - 2] << 8) | frame[frame.size() - 1]);
    return Sum(frame, frame.size() - Packet::kCheckSize) == stored;
}

void ServerExchange::Trace(const std::string& line)
{
    m_peer.Trace(line);
}

void ServerExchange::Start()
{
    SendStart();
}

void ServerExchange::SendStart()
{
    m_state = State::AwaitData;
    const std::uint32_t length = m_settings.startLength;
    const Bytes padding(length >= 2 ? length - 2 : 0, 0);
    m_peer.SendFrame(MakeFrame(Packet::kNak, padding, length), "start");
}

void ServerExchange::Feed(const std::uint8_t* bytes, std::size_t count)
{
    if (!Reading()) {
        m_noiseBytes += count;
        return;
    }
    m_reader.Append(bytes, count);
    while (Reading()) {
        std::optional<Bytes> frame = m_reader.Next();
        m_noiseBytes += m_reader.TakeNoise().size();
        if (!frame)
            break;
        AcceptFrame(std::move(*frame));
    }
}

void ServerExchange::AcceptFrame(Bytes frame)
{
    const int index = ++m_framesIn;
    const bool valid = FrameIsValid(frame);
    const char type = static_cast<char>(frame.size() > Packet::kTypeOffset ? frame[7] : 0);
    if (m_peer.Tracing()) {
        Trace("in-frame " + std::to_string(index) + " " + std::string(1, type) + " "
            + (valid ? "valid " : "invalid ") + Hex(frame));
    }
    if (!valid) {
        if (m_state == State::AwaitReplyAck)
            SendReply();
        else if (m_state == State::AwaitData)
            SendControl(Packet::kNak);
        return;
    }
    m_resends = 0;
    switch (type) {
    case Packet::kData:
        DataFrame(frame);
        return;
    case Packet::kAck:
        if (m_state == State::AwaitReplyAck)
            Finish(Outcome::Ok);
        else if (m_peer.Tracing())
            Trace("in-stray-ack");
        return;
    case Packet::kNak:
        if (m_state == State::AwaitReplyAck)
            SendReply();
        return;
    default:
        if (m_peer.Tracing())
            Trace("in-unknown-type");
        return;
    }
}

void ServerExchange::DataFrame(const Bytes& frame)
{
    const bool tracing = m_peer.Tracing();
    Bytes payload(frame.begin() + Packet::kHeaderSize, frame.end() - Packet::kCheckSize);
    if (frame == m_lastAccepted) {
        // Our acknowledgement was lost: acknowledge again, keep one copy.
        if (tracing)
            Trace("in-dup " + Hex(payload));
        SendControl(Packet::kAck);
        if (m_state == State::AwaitReplyAck)
            SendReply();
        return;
    }
    if (tracing)
        Trace("in-data " + Hex(payload));
    m_lastAccepted = frame;
    ++m_accepted;
    m_received.push_back(std::move(payload));
    SendControl(Packet::kAck);
    if (m_accepted >= m_settings.expectPackets && m_state == State::AwaitData) {
        m_state = State::Storing;
        m_peer.RegistrationReceived(std::exchange(m_received, {}));
    }
}

void ServerExchange::Reply(Bytes payload)
{
    if (m_state != State::Storing)
        return;
    m_reply = std::move(payload);
    SendReply();
}

void ServerExchange::Silence()
{
    if (!AwaitingClient())
        return;
    m_reader.DropPending();
    m_noiseBytes += m_reader.TakeNoise().size();
    if (++m_resends > m_settings.resendLimit) {
        Finish(Outcome::Failed);
        return;
    }
    if (m_peer.Tracing())
        Trace("server timeout");
    // Silence means our last frame or theirs was lost: ask again, or offer the reply again.
    // Until the client has spoken, asking again is offering the start packet again.
    if (m_state == State::AwaitData && m_accepted == 0 && m_framesIn == 0)
        SendStart();
    else if (m_state == State::AwaitData)
        SendControl(Packet::kNak);
    else
        SendReply();
}

void ServerExchange::SendControl(char type)
{
    m_peer.SendFrame(MakeFrame(type, {}, 2), type == Packet::kAck ? "ack" : "nak");
}

void ServerExchange::SendReply()
{
    m_state = State::AwaitReplyAck;
    const Bytes none;
    const Bytes& payload = m_settings.replyType == Packet::kData ? m_reply : none;
    m_peer.SendFrame(MakeFrame(m_settings.replyType, payload,
                         static_cast<std::uint32_t>(payload.size() + 2), m_settings.replySequence),
        "reply");
}

void ServerExchange::Finish(Outcome outcome)
{
    m_state = State::Done;
    m_peer.ExchangeFinished(outcome);
}
