#pragma once

#include "protocol/FrameReader.h"

#include <cstdint>
#include <string>
#include <vector>

/// The server's side of the packet exchange, driven by bytes in and frames out: it never reads
/// or waits itself, so an event loop can run many of them. It sends the start packet, accepts,
/// acknowledges and deduplicates the client's data packets, hands the registration over once
/// every packet has come, and offers the reply until the client acknowledges it. The owner
/// decides what silence is and reports it with Silence().
class ServerExchange {
public:
    using Bytes = std::vector<std::uint8_t>;

    enum class State { Off, AwaitData, Storing, AwaitReplyAck, Done };
    enum class Outcome { Ok, Failed };

    struct Settings {
        /// Data packets in one registration: the kind, the product headers, the user fields.
        int expectPackets = 3;
        /// Silences in a row after which the exchange gives up.
        int resendLimit = 8;
        /// The start packet's length field; 2 is a bare negative acknowledgement.
        std::uint32_t startLength = 2;
        /// Any type but data goes without its payload.
        char replyType = 'D';
        std::uint8_t replySequence = 1;
        std::uint32_t maxLengthField = FrameReader::kDefaultMaxLength;
    };

    /// What the exchange needs from its owner.
    class Peer {
    public:
        virtual ~Peer() = default;
        /// A frame to go out; what names it: "start", "ack", "nak" or "reply".
        virtual void SendFrame(const Bytes& frame, const char* what) = 0;
        /// Every data packet has come (payloads in order). Store them, then call Reply; until
        /// then the exchange only acknowledges retransmissions.
        virtual void RegistrationReceived(std::vector<Bytes> payloads) = 0;
        virtual void ExchangeFinished(Outcome outcome) = 0;
        /// Trace lines are only made when the owner wants them; they carry the payloads.
        [[nodiscard]] virtual bool Tracing() const { return false; }
        virtual void Trace(const std::string& /*line*/) { }
    };

    ServerExchange(Peer& peer, Settings settings);

    /// Sends the start packet and waits for data.
    void Start();
    /// Bytes from the client, in any pieces; noise between frames is passed over.
    void Feed(const std::uint8_t* bytes, std::size_t count);
    /// One whole frame, for owners that cut the stream themselves.
    void AcceptFrame(Bytes frame);
    /// A frame arrived that the owner threw away: the client has still spoken.
    void NoteDiscardedFrame() { ++m_framesIn; }
    /// The stored registration's reply (server command records).
    void Reply(Bytes payload);
    /// The owner's silence time ran out: ask again or offer the reply again.
    void Silence();
    /// Ends the exchange without an outcome: nothing more is read or sent.
    void Stop() { m_state = State::Done; }
    /// The line dropped: hear nothing until Start again. What was accepted stays known.
    void Interrupt() { m_state = State::Off; }

    State state() const { return m_state; }
    /// Waiting for the client, so its silence counts.
    [[nodiscard]] bool AwaitingClient() const
    {
        return m_state == State::AwaitData || m_state == State::AwaitReplyAck;
    }
    [[nodiscard]] bool Reading() const { return AwaitingClient() || m_state == State::Storing; }
    [[nodiscard]] int accepted() const { return m_accepted; }
    [[nodiscard]] int framesIn() const { return m_framesIn; }
    std::size_t noiseBytes() const { return m_noiseBytes; }
    std::size_t pendingBytes() const { return m_reader.Pending(); }

    /// A frame as the server sends it: markers, length field, sequence, type, payload, check.
    static Bytes MakeFrame(
        char type, const Bytes& payload, std::uint32_t lengthField, std::uint8_t sequence = 1);
    [[nodiscard]] static bool FrameIsValid(const Bytes& frame);

private:
    void DataFrame(const Bytes& frame);
    void SendControl(char type);
    void SendStart();
    void SendReply();
    void Finish(Outcome outcome);
    void Trace(const std::string& line);

    Peer& m_peer;
    Settings m_settings;
    FrameReader m_reader;
    State m_state = State::Off;
    Bytes m_lastAccepted;
    Bytes m_reply;
    std::vector<Bytes> m_received;
    int m_accepted = 0;
    int m_framesIn = 0;
    int m_resends = 0;
    std::size_t m_noiseBytes = 0;
};
