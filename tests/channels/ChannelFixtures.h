#pragma once

#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace channeltests {

using Entries = std::initializer_list<std::pair<std::string_view, std::string_view>>;

inline FieldList Fields(Entries entries)
{
    FieldList list;
    for (const auto& [tag, value] : entries)
        list.SetString(FieldTag(tag), value);
    return list;
}

/// A product packet as the wizard builds it from its header list: every header, unfiltered.
inline Packet HeaderPacket(Entries headers)
{
    const FieldList list = Fields(headers);
    Packet packet;
    WriteFields(&packet, &list, 0);
    packet.FinishPacket();
    return packet;
}

} // namespace channeltests
