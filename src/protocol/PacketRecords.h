#pragma once

#include <cstddef>
#include <cstdint>

class Displayer;
class FieldList;
class Packet;

/// Bit 0 of the skip flags: leave out private fields (lower-case first letter); when reading,
/// the wizard's own ';' and '_' fields too.
inline constexpr unsigned kSkipPrivate = 0x1;
/// Bit 1 of the skip flags: when writing, leave out the wizard's '_' values.
inline constexpr unsigned kSkipUnderscore = 0x2;

/// Appends a field record per field of the list in order, then the "ZZZZ" terminator record.
/// Neither starts nor finishes the packet; a missing packet or list writes nothing.
void WriteFields(Packet* packet, const FieldList* fieldList, unsigned skipFlags);

/// Parses the field records from offset 8 up to a "ZZZZ" tag or the end of the valid bytes.
/// The list, if any, is emptied first and then gets each value by set-or-append; the
/// displayer, if any, echoes each record as "< TAG >  value".
void ReadFields(
    const Packet& packet, Displayer* displayer, FieldList* fieldList, unsigned skipFlags);

/// Server command records: a four-character word, a 32-bit argument count N, N bytes.
inline constexpr std::size_t kCommandHeadSize = 8;
/// Integer arguments, where a command has them, start here; bytes 8 to 11 are not integers.
inline constexpr std::size_t kCommandIntegerOffset = 12;
inline constexpr std::int16_t kUnknownCommand = 9999;

/// Steps to the next command record, using the packet's `length` as the cursor (set it to 0
/// before the first call). The record's N and integer arguments are turned to host order in
/// place. False, with record null, when no whole record head and integers lie before the
/// check value.
[[nodiscard]] bool NextCommand(Packet& packet, std::uint8_t*& record);

/// The index of a command word in the command table, comparing four characters, or
/// kUnknownCommand.
std::int16_t LookupCommand(const char* word);
/// How many 32-bit integers the command with that index carries; 0 for an unknown one.
[[nodiscard]] int CommandIntegerCount(std::int16_t index);

/// Readers of a record NextCommand returned: its N, and its integer arguments (index below
/// CommandIntegerCount), already in host order.
std::uint32_t CommandArgumentLength(const std::uint8_t* record);
[[nodiscard]] std::int32_t CommandInteger(const std::uint8_t* record, int index);
/// Bytes from the record's start to the check value: how far its arguments may be read.
std::size_t CommandRoom(const Packet& packet, const std::uint8_t* record);
