#pragma once

#include <cstdint>
#include <string>

class FieldList;
class Packet;

namespace channels {

/// The working list of a registration sent on paper or by mail: the headers of the product
/// packet read with the given skip flags, then the user fields merged in (a present tag takes
/// the user's value in place, a new one is appended). The packet may be null.
FieldList MergedFieldList(
    const Packet* productPacket, std::uint16_t skipFlags, const FieldList& userFields);

/// Tags that never leave the program on these channels: ';' method codes, '_' wizard values
/// and lower-case private fields.
[[nodiscard]] bool IsPrivateTag(const std::uint8_t* tag);

/// Appends one line per field: the four tag bytes, ':', the value bytes, then the separator,
/// and a line feed after a carriage return separator. With privateFilter, private tags are
/// left out.
void WriteFieldText(std::string& out, char separator, bool privateFilter, const FieldList& list);

} // namespace channels
