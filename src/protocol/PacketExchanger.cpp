#include "protocol/PacketExchanger.h"

#include "comms/CommDevice.h"
#include "platform/Format.h"
#include "protocol/ByteOrder.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

using platform::Format;

namespace {

constexpr std::int16_t kLeadPolls = 100;
constexpr std::int16_t kBodyPolls = 40;
// Drains the protocol leaves open-ended are held to the limit of its other drains, so a line
// that never falls quiet ends in retries and a failure rather than a hang.
constexpr int kDrainLimit = 1000;
constexpr int kControlLength = 2;

std::uint8_t SequenceOf(const Packet& packet)
{
    return packet.data()[Packet::kSequenceOffset];
}

} // namespace

PacketExchanger::PacketExchanger(bool initiator, CommDevice* device)
    : m_initiator(initiator)
    , m_device(device)
{
}

PacketExchanger::~PacketExchanger() = default;

void PacketExchanger::Log(const char* text) const
{
    if (m_device)
        m_device->Log(text);
}

void PacketExchanger::Settle(int idleTenths, int tossInterval)
{
    // Cancel or a dead line ends the exchange here; a line that keeps talking does not.
    if (idleTenths > 0 && !m_device->Idle(idleTenths))
        throw ExchangeFailure();
    if (m_device->Drain(tossInterval, kDrainLimit) != 0)
        throw ExchangeFailure();
}

void PacketExchanger::Transmit(const Packet& packet)
{
    // A write that failed has told the user why; the line carries nothing more.
    if (m_device->Send(packet.data(), packet.length()) != 0)
        throw ExchangeFailure();
}

void PacketExchanger::StartExchange()
{
    if (!m_device)
        throw ExchangeFailure();
    m_device->SetCancelled(false);
    if (m_initiator) {
        Settle(20, 10);
        SendNak();
        return;
    }
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        Packet start;
        ReceivePacket(start, false, false, kControlLength);
        std::string text = "Received potential start nak Packet";
        if (start.type() != 0)
            text.push_back(start.type());
        Log(text.c_str());
        if (start.IsValid(false)) {
            Log("Packet is valid ");
            if (start.type() == Packet::kNak)
                return;
        }
    }
    throw ExchangeFailure();
}

char PacketExchanger::SendPacket(Packet& packet)
{
    if (!m_device)
        throw ExchangeFailure();
    for (int sends = 1;; ++sends) {
        Log(Format("Sending %ld byte packet", static_cast<long>(packet.length())).c_str());
        Settle(0, 10);
        // After Cancel nothing more goes out but the hang-up.
        if (m_device->IsCancelled())
            throw ExchangeFailure();
        Transmit(packet);
        // The last transmission is not awaited.
        if (sends == kMaxSends || m_device->IsCancelled())
            throw ExchangeFailure();
        if (AwaitAck() == Packet::kAck) {
            // Each send beyond the first may still bring an acknowledgement of its own.
            m_staleAcks = sends - 1;
            return Packet::kAck;
        }
    }
}

void PacketExchanger::ReceivePacket(
    Packet& packet, bool acknowledge, bool requireData, std::int16_t expectedLength)
{
    if (!m_device)
        return;
    for (int retries = 0;; ++retries) {
        packet.ClearPacket();
        bool testCancel = true;
        std::uint8_t lead[Packet::kLeadSize] = {};
        const int got = m_device->ComInMin(lead, Packet::kLeadSize, kLeadPolls);
        const std::uint32_t lengthField = got == Packet::kLeadSize ? getBigEndian32(lead + 2) : 0;
        // A length no frame of ours can reach is as bad as wrong markers.
        const bool badHeader = got < Packet::kLeadSize || lead[0] != 0x01 || lead[1] != 0x00
            || lengthField > Packet::kMaxFrameSize;
        if (badHeader) {
            // Cancel or a lost line: nothing more can come, so no reason to wait for it.
            if (m_device->IsCancelled())
                throw ExchangeFailure();
            Settle(10, 50);
            Log(Format("In ReceivePacket only got %ld", static_cast<long>(got)).c_str());
            if (acknowledge)
                SendNak();
        } else {
            Log("Got the 6 ");
            const std::uint32_t rest = lengthField + Packet::kCheckSize;
            Log(Format("Need %ld more", static_cast<long>(rest)).c_str());
            packet.Append(lead, Packet::kLeadSize);
            if (expectedLength != 0 && lengthField != static_cast<std::uint32_t>(expectedLength)) {
                DelayTenths(5);
                Settle(0, 10);
                Log("Packet len mismatch");
            } else {
                packet.resize(static_cast<std::size_t>(Packet::FrameSize(lengthField)));
                const int body = m_device->ComInMin(
                    packet.data() + Packet::kLeadSize, static_cast<int>(rest), kBodyPolls);
                if (body != static_cast<int>(rest))
                    Log("Wrong Number Read");
                if (m_device->IsCancelled())
                    throw ExchangeFailure();
                Log("Got them");
                // A short body keeps only the lead, so stale bytes of an earlier frame in the
                // array can never pass for this one.
                if (body == static_cast<int>(rest))
                    packet.setLength(Packet::kLeadSize + static_cast<std::int32_t>(rest));
            }
            packet.setCheckAppended(true);
            if (!acknowledge)
                return;
            if (packet.IsValid(requireData) && IsRepeatOfLastAck(packet)) {
                // A late acknowledgement of an extra send of the last packet: it answers
                // nothing now. Beyond those, the same bytes are the other side's answer.
                --m_staleAcks;
                Log("PacketExchanger - Stale Ack Dropped");
            } else if (packet.IsValid(requireData)) {
                SendAck();
                if (!IsDuplicate(packet))
                    return;
                // The other side lost our acknowledgement and sent the packet again.
                Log("PacketExchanger - Dup Packet Received");
                testCancel = false;
            } else {
                Log("Invalid Packet");
                DelayTenths(1);
                Settle(0, 2);
                SendNak();
            }
        }
        if (retries + 1 >= kMaxReads || (testCancel && m_device->IsCancelled()))
            throw ExchangeFailure();
    }
}

void PacketExchanger::SendControl(char type, const char* logText)
{
    if (!m_device)
        return;
    Packet control(type);
    control.FinishPacket();
    Transmit(control);
    Log(logText);
}

void PacketExchanger::SendAck()
{
    SendControl(Packet::kAck, "Sent Ack");
}

void PacketExchanger::SendNak()
{
    // A cancelled exchange asks for nothing more; an acknowledgement still completes one.
    if (m_device && m_device->IsCancelled())
        return;
    SendControl(Packet::kNak, "Sent Nak");
}

char PacketExchanger::AwaitAck()
{
    Packet reply;
    ReceivePacket(reply, false, true, 0);
    if (!reply.IsValid(false))
        return Packet::kNak;
    if (reply.type() != Packet::kAck)
        return Packet::kNak;
    if (reply.LengthField() == kControlLength)
        m_lastAckSequence = SequenceOf(reply);
    return Packet::kAck;
}

bool PacketExchanger::IsRepeatOfLastAck(const Packet& packet) const
{
    return m_staleAcks > 0 && m_lastAckSequence && packet.type() == Packet::kAck
        && packet.LengthField() == kControlLength && SequenceOf(packet) == *m_lastAckSequence;
}

bool PacketExchanger::IsDuplicate(const Packet& packet)
{
    const std::int32_t length = packet.LengthField();
    const std::uint16_t check = packet.StoredCheckValue();
    if (length == m_lastLength && check == m_lastCheckValue)
        return true;
    m_lastLength = length;
    m_lastCheckValue = check;
    return false;
}
