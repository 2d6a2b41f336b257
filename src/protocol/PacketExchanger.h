#pragma once

#include <cstdint>
#include <optional>

class CommDevice;
class Packet;

/// Moves packets over a device: acknowledgements, the start handshake, resending, duplicate
/// suppression and the time-out of each step. Every failure throws ExchangeFailure.
class PacketExchanger {
public:
    /// A packet goes out at most this many times.
    static constexpr int kMaxSends = 6;
    /// A receive gives up after this many failed or duplicate reads.
    static constexpr int kMaxReads = 6;
    static constexpr int kStartAttempts = 3;

    /// The initiator opens the exchange with a negative acknowledgement; the other side waits
    /// for it. The device is not owned.
    PacketExchanger(bool initiator, CommDevice* device);
    virtual ~PacketExchanger();
    PacketExchanger(const PacketExchanger&) = delete;
    PacketExchanger& operator=(const PacketExchanger&) = delete;

    virtual void StartExchange();
    /// Sends a finished packet until the other side acknowledges it; 'Y'.
    virtual char SendPacket(Packet& packet);
    /// Reads one packet. With acknowledge, only a valid packet that is not a duplicate is
    /// returned; without, the caller judges what came.
    virtual void ReceivePacket(
        Packet& packet, bool acknowledge, bool requireData, std::int16_t expectedLength);
    virtual void SendAck();
    virtual void SendNak();
    /// 'Y' for a valid acknowledgement, else 'N'.
    virtual char AwaitAck();
    /// Replaces the setting and returns the previous one; no step reads it.
    virtual std::int16_t SetLimit(std::int16_t value);
    /// True when the packet's length field and check value equal those of the last packet
    /// accepted; otherwise remembers them.
    virtual bool IsDuplicate(const Packet& packet);

    bool IsInitiator() const { return m_initiator; }
    CommDevice* Device() const { return m_device; }

private:
    void Log(const char* text) const;
    void SendControl(char type, const char* logText);
    // The same empty acknowledgement as the one AwaitAck took last.
    bool IsRepeatOfLastAck(const Packet& packet) const;

    bool m_initiator = false;
    CommDevice* m_device = nullptr;
    std::int32_t m_lastLength = 0;
    std::uint16_t m_lastCheckValue = 0;
    std::int16_t m_limit = 100;
    std::optional<std::uint8_t> m_lastAckSequence;
};
