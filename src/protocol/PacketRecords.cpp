/*
 * Converts field lists to and from packet payloads, and walks the command records a server packet
 * holds. WriteFields and ReadFields share one record layout: tag, separator, value, closing zero.
 * NextCommand uses the packet's length as its cursor and rewrites each record's numbers in host
 * order, so CommandArgumentLength and CommandInteger give right results only on records it has
 * returned. CommandRoom tells a reader how far such a record's arguments may be followed.
 */
#include "protocol/PacketRecords.h"

#include "comms/Displayer.h"
#include "protocol/ByteOrder.h"
#include "protocol/Packet.h"
#include "record/Field.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

struct CommandEntry {
    const char* word;
    int integers;
};

// An entry's position is the index LookupCommand returns, so reordering or inserting entries
// changes the number callers see: "SHWA" is 3 and carries one integer.
constexpr std::array<CommandEntry, 23> kCommands = { {
    { "SETF", 0 },
    { "SETP", 0 },
    { "HIDF", 0 },
    { "SHWA", 1 },
    { "SHOF", 0 },
    { "ADED", 5 },
    { "ADHP", 5 },
    { "ADCT", 6 },
    { "STCP", 1 },
    { "NSCR", 0 },
    { "PSCR", 0 },
    { "ADJF", 4 },
    { "GSNM", 0 },
    { "GOTO", 1 },
    { "TXTL", 5 },
    { "TXTC", 5 },
    { "TXTR", 5 },
    { "FNTN", 0 },
    { "FNTS", 0 },
    { "FNTY", 0 },
    { "PAGE", 0 },
    { "SETB", 0 },
    { "TCMD", 0 },
} };

constexpr std::size_t kIntegerSize = 4;

// Has the shape of a record with an empty value, plus one extra byte; ReadFields stops at the tag
// and does not look at the rest.
constexpr std::uint8_t kTerminatorRecord[] = { 'Z', 'Z', 'Z', 'Z', ':', ':', 0x00, 0x00 };
// Tag, separator and the value's closing zero.
constexpr std::size_t kRecordOverhead = FieldTag::kSize + 2;
constexpr std::size_t kMaxValueLength = 255;

// The value is passed with its length because one cut at the end of the readable bytes has no
// closing zero.
void EchoRecord(Displayer& displayer, const std::uint8_t* tag, const std::uint8_t* value,
    std::size_t valueLength)
{
    std::string line = "< ";
    line.append(reinterpret_cast<const char*>(tag), FieldTag::kSize);
    line += " >  ";
    line.append(reinterpret_cast<const char*>(value), valueLength);
    // One write, so a displayer that clears before each write still shows the whole line.
    displayer.WriteString(line, true);
}

} // namespace

void WriteFields(Packet* packet, const FieldList* fieldList, unsigned skipFlags)
{
    if (packet == nullptr || fieldList == nullptr)
        return;
    // One buffer serves all fields; clearing it before each record keeps the previous one from
    // being sent again.
    std::vector<std::uint8_t> record;
    for (int i = 0; i < fieldList->Count(); ++i) {
        const Field& field = fieldList->At(i);
        const FieldTag tag = field.GetTag();
        if ((skipFlags & kSkipPrivate) != 0 && tag.IsPrivate())
            continue;
        if ((skipFlags & kSkipUnderscore) != 0 && tag.Bytes()[0] == '_')
            continue;
        record.clear();
        field.AppendRecord(record);
        packet->Append(record.data(), static_cast<int>(record.size()));
    }
    packet->Append(kTerminatorRecord, static_cast<int>(sizeof kTerminatorRecord));
}

void ReadFields(
    const Packet& packet, Displayer* displayer, FieldList* fieldList, unsigned skipFlags)
{
    if (fieldList != nullptr)
        fieldList->Clear();

    // `length` says where records may start; the array says which bytes may be read at all.
    const std::int64_t lastStart = std::int64_t(packet.length()) - 3;
    const std::size_t end = packet.length() <= 0
        ? 0
        : std::min(static_cast<std::size_t>(packet.length()), packet.size());
    const std::uint8_t* bytes = packet.data();

    std::size_t at = Packet::kHeaderSize;
    while (std::int64_t(at) <= lastStart && at + FieldTag::kSize <= end) {
        const FieldTag tag = FieldTag::FromBytes(bytes + at);
        if (tag == FieldTag::kEndMarker)
            break;
        // The separator is skipped unread; a value is cut where the readable bytes end.
        const std::size_t valueAt = std::min(at + FieldTag::kSize + 1, end);
        std::size_t valueLength = 0;
        // The scan ends at a zero byte, at 255 bytes or at the end of the readable bytes,
        // whichever comes first, so a value without a closing zero cannot lead past the array.
        while (valueLength < kMaxValueLength && valueAt + valueLength < end
            && bytes[valueAt + valueLength] != 0)
            ++valueLength;

        // A skipped record is neither echoed nor stored, but its length is still measured so that
        // the next one can be found. kSkipUnderscore has no effect when reading.
        const bool skipped
            = (skipFlags & kSkipPrivate) != 0 && (tag.IsInternal() || tag.IsPrivate());
        if (!skipped) {
            if (displayer != nullptr)
                EchoRecord(*displayer, bytes + at, bytes + valueAt, valueLength);
            if (fieldList != nullptr)
                fieldList->Set(tag, bytes + valueAt, valueLength);
        }
        // A three-byte value moves the position by 3 + 6 = 9 bytes: tag, separator, value and
        // closing zero.
        at += valueLength + kRecordOverhead;
    }
}

bool NextCommand(Packet& packet, std::uint8_t*& record)
{
    record = nullptr;
    // Raising a cursor of 0 to 8 makes the first call start just behind the packet header.
    if (packet.length() < Packet::kHeaderSize)
        packet.setLength(Packet::kHeaderSize);

    // Everything is measured against the check value at the array's end; signed 64-bit
    // positions keep a tiny array or a huge N from wrapping.
    const std::int64_t checkAt = std::int64_t(packet.size()) - Packet::kCheckSize;
    const std::int64_t at = packet.length();
    if (at >= checkAt || at + std::int64_t(kCommandHeadSize) > checkAt)
        return false;

    std::uint8_t* head = packet.data() + at;
    const int integers = CommandIntegerCount(LookupCommand(reinterpret_cast<const char*>(head)));
    const std::int64_t integersEnd
        = at + std::int64_t(kCommandIntegerOffset + kIntegerSize * integers);
    // A "TXTL" record has five integers, so 12 + 4 * 5 = 32 bytes of it must lie before the check
    // value. This is tested before any number is converted, so a refused record keeps its wire
    // order.
    if (integers > 0 && integersEnd > checkAt)
        return false;

    // The conversion overwrites the wire bytes. On a little-endian host, walking the same packet a
    // second time would swap the numbers back.
    const std::uint32_t argumentLength = getBigEndian32(head + 4);
    putHost32(head + 4, argumentLength);
    for (int i = 0; i < integers; ++i) {
        std::uint8_t* value = head + kCommandIntegerOffset + kIntegerSize * i;
        putHost32(value, getBigEndian32(value));
    }

    // A cursor pushed past the array just ends the walk at the next call.
    const std::int64_t next = at + std::int64_t(kCommandHeadSize) + argumentLength;
    packet.setLength(static_cast<std::int32_t>(
        std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max())));
    record = head;
    return true;
}

std::int16_t LookupCommand(const char* word)
{
    if (word == nullptr)
        return kUnknownCommand;
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        // Exactly four bytes are compared, case included, so the word may point into a record
        // without a closing zero, but four bytes must be readable.
        if (std::memcmp(word, kCommands[i].word, 4) == 0)
            return static_cast<std::int16_t>(i);
    }
    return kUnknownCommand;
}

int CommandIntegerCount(std::int16_t index)
{
    // kUnknownCommand lies outside the table and so yields 0, which lets NextCommand step over an
    // unknown word by its N alone.
    if (index < 0 || static_cast<std::size_t>(index) >= kCommands.size())
        return 0;
    return kCommands[static_cast<std::size_t>(index)].integers;
}

std::uint32_t CommandArgumentLength(const std::uint8_t* record)
{
    return getHost32(record + 4);
}

std::int32_t CommandInteger(const std::uint8_t* record, int index)
{
    // The index is not checked here; the caller keeps it below the command's integer count. Index
    // 2 reads the four bytes at offset 20.
    return static_cast<std::int32_t>(
        getHost32(record + kCommandIntegerOffset + kIntegerSize * static_cast<std::size_t>(index)));
}

std::size_t CommandRoom(const Packet& packet, const std::uint8_t* record)
{
    const std::uint8_t* begin = packet.data();
    // std::less orders any two pointers, even one from outside the array.
    if (record == nullptr || packet.size() < Packet::kCheckSize || std::less<>()(record, begin))
        return 0;
    const std::size_t offset = static_cast<std::size_t>(record - begin);
    const std::size_t checkAt = packet.size() - Packet::kCheckSize;
    // For a 40-byte array the check value sits at 38, so a record at offset 8 has 30 bytes of
    // room. A record at or past the check value has none.
    return offset < checkAt ? checkAt - offset : 0;
}
