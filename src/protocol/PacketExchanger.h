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
    /// True when the packet's length field and check value equal those of the last packet
    /// accepted; otherwise remembers them.
    [[nodiscard]] virtual bool IsDuplicate(const Packet& packet);

private:
    void Log(const char* text) const;
    void SendControl(char type, const char* logText);
    void Settle(int idleTenths, int tossInterval);
    void Transmit(const Packet& packet);
    // The same empty acknowledgement as the one AwaitAck took last, while an extra send of the
    // last packet may still bring one.
    [[nodiscard]] bool IsRepeatOfLastAck(const Packet& packet) const;

    bool m_initiator = false;
    CommDevice* m_device = nullptr;
    std::int32_t m_lastLength = 0;
    std::uint16_t m_lastCheckValue = 0;
    std::optional<std::uint8_t> m_lastAckSequence;
    // How many more copies of the last acknowledgement the extra sends of a packet may bring.
    int m_staleAcks = 0;
};
