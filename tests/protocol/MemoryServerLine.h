#pragma once

#include "platform/SerialPort.h"
#include "protocol/FrameReader.h"
#include "protocol/ServerExchange.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

class VirtualTime;

/// The registration server at the far end of a line in memory, in place of the system's
/// ports while this lives, on virtual time: it answers what the program writes as the line
/// simulator's server does, with the same line faults hitting a share of the frames, and its
/// own silences and delays pass only when the program waits.
class MemoryServerLine final : public platform::SerialPorts, private ServerExchange::Peer {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Options {
        /// "drop", "corrupt", "duplicate", "delay" or "hangup"; empty for none.
        std::string fault {};
        double rate = 0.0;
        unsigned seed = 1;
        Bytes reply {};
        int silenceMs = 5000;
        int replyDelayMs = 200;
        int delayFaultMs = 1500;
        /// After the start packet only noise, at this line rate in bit/s; 0 for none.
        int endlessNoiseRate = 0;
    };

    MemoryServerLine(VirtualTime& time, Options options);
    ~MemoryServerLine() override;

    std::shared_ptr<platform::SerialPort> Make() override;

    /// Every data packet the server accepted as new, in order.
    const std::vector<Bytes>& Accepted() const { return m_accepted; }
    /// The far end hung up by a fault.
    bool HungUp() const { return m_hungUp; }

private:
    class Port;
    friend class Port;

    struct OutByte {
        std::uint8_t byte;
        std::int64_t due;
    };

    // ServerExchange::Peer
    void SendFrame(const Bytes& frame, const char* what) override;
    void RegistrationReceived(std::vector<Bytes> payloads) override;
    void ExchangeFinished(ServerExchange::Outcome) override { }
    bool Tracing() const override { return true; }
    void Trace(const std::string& line) override;

    void Start();
    void FromClient(const std::uint8_t* bytes, int count);
    void ServerFrame(Bytes frame);
    std::string FaultFor(bool outgoing);
    /// Changes one byte at from or after it.
    void Damage(Bytes& bytes, std::size_t from);
    void HangUp();
    /// Runs the server's own timers that fell due up to now, in their order.
    void RunDue();
    std::optional<std::int64_t> NextTimer() const;
    /// The next moment anything happens on the far end: a timer or a byte arriving.
    std::optional<std::int64_t> NextEvent() const;
    /// The bytes the program may read now; -1 once the far end has hung up and said all.
    int Deliverable();
    std::int64_t Now() const;
    /// Keeps the endless noise queued a byte beyond now.
    void QueueNoise();

    VirtualTime& m_time;
    Options m_options;
    std::mt19937 m_random;
    ServerExchange m_exchange;
    FrameReader m_reader;
    std::deque<OutByte> m_out;
    // Bytes out up to this count are heard; the line then fails. -1: no hang-up coming.
    long m_hangupAfterOut = -1;
    long m_outQueued = 0;
    long m_outDelivered = 0;
    std::int64_t m_lastOutDue = 0;
    std::int64_t m_lastActivity = 0;
    std::int64_t m_at = 0;
    std::optional<std::int64_t> m_replyDue;
    std::int64_t m_noiseFrom = 0;
    long m_noiseQueued = 0;
    bool m_started = false;
    bool m_hungUp = false;
    std::vector<Bytes> m_accepted;
    platform::ScopedService<platform::SerialPorts> m_use { *this };
};

} // namespace testsupport
