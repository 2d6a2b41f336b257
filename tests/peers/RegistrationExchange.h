#pragma once

#include "comms/CommDevice.h"
#include "protocol/ExchangeFailure.h"
#include "protocol/Packet.h"
#include "protocol/PacketExchanger.h"
#include "protocol/PacketRecords.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peers {

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<std::string, std::string>>;

/// The three packets of a registration, built as the modem session builds them: the kind
/// record (sequence 2 of the session's packet), the product headers, the user fields (sequence
/// 3, without the wizard's '_' values).
struct RegistrationPackets {
    Packet kind;
    Packet product;
    Packet user;

    std::vector<Bytes> Payloads() const
    {
        return { PayloadOf(kind), PayloadOf(product), PayloadOf(user) };
    }

    Bytes Frames() const
    {
        Bytes all;
        for (const Packet* packet : { &kind, &product, &user })
            all.insert(all.end(), packet->data(), packet->data() + packet->length());
        return all;
    }

    static Bytes PayloadOf(const Packet& packet)
    {
        return Bytes(packet.data() + Packet::kHeaderSize,
            packet.data() + packet.length() - Packet::kCheckSize);
    }
};

inline FieldList ListOf(const Entries& entries)
{
    FieldList list;
    for (const auto& [tag, value] : entries)
        list.SetString(FieldTag(tag), value);
    return list;
}

inline RegistrationPackets MakeRegistration(
    const Entries& headers, const Entries& fields, std::string_view kind = "Register")
{
    RegistrationPackets packets;
    Packet session;
    session.StartPacket(Packet::kData);
    const std::string record = "TYPE:" + std::string(kind) + std::string(1, '\0');
    session.Append(record.data(), static_cast<int>(record.size()));
    session.FinishPacket();
    packets.kind = session;

    const FieldList headerList = ListOf(headers);
    WriteFields(&packets.product, &headerList, 0);
    packets.product.FinishPacket();

    const FieldList fieldList = ListOf(fields);
    session.StartPacket(Packet::kData);
    WriteFields(&session, &fieldList, kSkipUnderscore);
    session.FinishPacket();
    packets.user = session;
    return packets;
}

/// A small registration; one value is the byte 01, so every user packet holds "01 00".
inline RegistrationPackets SampleRegistration()
{
    return MakeRegistration({ { "MFGR", "VRMT" }, { "PROD", "LDGL" }, { "PRNM", "Ledgerline 5.5" },
                                { "VERS", "0550" } },
        { { "FNAM", "Ada" }, { "LNAM", "Quill" }, { "ADD1", "12 Harbour Road" },
            { "CITY", "Porthaven" }, { "_CAL", "5551234" }, { ";MTH", "0" }, { "occu", "\x01" } });
}

struct ExchangeOutcome {
    bool completed = false;
    Packet reply;
};

/// The program's side of one exchange, as the modem session runs it once the line is up.
inline ExchangeOutcome RunClientExchange(CommDevice& device, RegistrationPackets& packets)
{
    ExchangeOutcome outcome;
    PacketExchanger exchanger(false, &device);
    try {
        exchanger.StartExchange();
        exchanger.SendPacket(packets.kind);
        exchanger.SendPacket(packets.product);
        exchanger.SendPacket(packets.user);
        exchanger.ReceivePacket(outcome.reply, true, false, 0);
        outcome.completed = true;
    } catch (const ExchangeFailure&) {
        outcome.completed = false;
    }
    return outcome;
}

/// The frame the server sends for a reply payload, and its control frames.
inline Bytes ServerFrame(char type, const Bytes& payload)
{
    Packet packet(type);
    packet.Append(payload.data(), static_cast<int>(payload.size()));
    packet.FinishPacket();
    return Bytes(packet.data(), packet.data() + packet.length());
}

} // namespace peers
