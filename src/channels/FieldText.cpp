/*
 * Builds the field list for a registration on paper or by mail and turns a list into text lines.
 * MergedFieldList makes the list and WriteFieldText writes it out, while IsPrivateTag is the
 * shared test for fields to hold back.
 */
#include "channels/FieldText.h"

#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"

namespace channels {

FieldList MergedFieldList(
    const Packet* productPacket, std::uint16_t skipFlags, const FieldList& userFields)
{
    FieldList list;
    if (productPacket != nullptr)
        ReadFields(*productPacket, nullptr, &list, skipFlags);
    list.Merge(&userFields);
    return list;
}

bool IsPrivateTag(const std::uint8_t* tag)
{
    // Only the first byte decides, so "aBCD" is private and "Abcd" is not.
    return tag[0] == ';' || tag[0] == '_' || (tag[0] >= 'a' && tag[0] <= 'z');
}

void WriteFieldText(std::string& out, char separator, bool privateFilter, const FieldList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const Field& field = list.At(i);
        const FieldTag tag = field.GetTag();
        // Without the filter private fields are written like the others, so the caller decides
        // what leaves the program.
        if (privateFilter && IsPrivateTag(tag.Bytes().data()))
            continue;
        // Tag and value go out byte for byte: the service reads them exactly as held.
        out.append(reinterpret_cast<const char*>(tag.Bytes().data()), FieldTag::kSize);
        out += Field::kSeparator;
        out.append(reinterpret_cast<const char*>(field.Bytes()), field.Length());
        out += separator;
        if (separator == '\r')
            out += '\n';
    }
}

} // namespace channels
