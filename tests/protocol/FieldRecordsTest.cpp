/*
 * Checks how a field list becomes packet records and how records become a list again. WriteFields
 * appends a record for each field it keeps, then a terminator, to a packet not yet finished;
 * ReadFields walks the records of a finished packet into a list, a displayer or both. Expected
 * bytes are put together with Record and kTerminator, and lists are compared through EntriesOf, so
 * order counts as well as content. The flag tests share kMixed, whose tags fall into the classes
 * the flags tell apart.
 */
#include "protocol/PacketRecords.h"

#include "protocol/Packet.h"
#include "protocol/PacketBytes.h"
#include "protocol/ShownTextDisplayer.h"
#include "record/Field.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testsupport;

using Entries = std::vector<std::pair<std::string, std::string>>;

const Bytes kTerminator = { 0x5A, 0x5A, 0x5A, 0x5A, 0x3A, 0x3A, 0x00, 0x00 };

// With the four-character tags used here a record is six bytes longer than its value: tag,
// separator and closing zero.
Bytes Record(std::string_view tag, std::string_view value)
{
    return Join({ Text(tag), Text(":"), Text(value), { 0 } });
}

FieldList ListOf(const Entries& entries)
{
    FieldList list;
    for (const auto& [tag, value] : entries)
        list.SetString(FieldTag(tag), value);
    return list;
}

// The tag is copied by its byte range, not as a C string, so a tag that holds a zero byte, such as
// "cd\0C", is compared with all four bytes.
Entries EntriesOf(const FieldList& list)
{
    Entries entries;
    for (int i = 0; i < list.Count(); ++i) {
        const FieldTag tag = list.At(i).GetTag();
        entries.emplace_back(
            std::string(tag.Bytes().begin(), tag.Bytes().end()), list.At(i).CopyValueText());
    }
    return entries;
}

// The tests call this only before FinishPacket, so the range ends with the last record byte
// appended.
Bytes Payload(const Packet& packet)
{
    return Bytes(packet.data() + Packet::kHeaderSize, packet.data() + packet.length());
}

// The write test picks entries by position, so inserting or reordering here shifts its index
// lists. The empty CITY value shows that an empty field still gets a record.
const Entries kMixed = {
    { "FNAM", "Bob" },
    { "itcd", "x1" },
    { "_CAL", "5551234" },
    { ";MTH", "2" },
    { "CITY", "" },
    { "-Lng", "EN" },
};

TEST(FieldRecordsWrite, SkipBitsLeaveOutTheirClassOnly)
{
    const struct {
        unsigned flags;
        std::vector<int> written; // indexes into kMixed
    } cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5 } },
        { kSkipPrivate, { 0, 2, 3, 4, 5 } },
        { kSkipUnderscore, { 0, 1, 3, 4, 5 } },
        { kSkipPrivate | kSkipUnderscore, { 0, 3, 4, 5 } },
    };
    const FieldList list = ListOf(kMixed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Packet packet;
        WriteFields(&packet, &list, c.flags);
        Bytes expected;
        for (int i : c.written)
            expected = Join({ expected, Record(kMixed[i].first, kMixed[i].second) });
        // The terminator is expected whatever the flags leave out.
        expected = Join({ expected, kTerminator });
        EXPECT_EQ(Payload(packet), expected);
        // Starting and finishing are the caller's.
        EXPECT_EQ(packet.LengthField(), 0);
        EXPECT_FALSE(packet.checkAppended());
    }
}

TEST(FieldRecordsWrite, EmptyListIsTheTerminatorAloneAndMissingArgumentsWriteNothing)
{
    const FieldList empty;
    Packet packet;
    WriteFields(&packet, &empty, 0);
    EXPECT_EQ(Payload(packet), kTerminator);

    // A null list differs from an empty one: not even the terminator is written, and the packet
    // stays a bare header.
    Packet untouched;
    WriteFields(&untouched, nullptr, 0);
    EXPECT_EQ(untouched.length(), Packet::kHeaderSize);
    // Nothing is left to compare here; the call only has to return.
    WriteFields(nullptr, &empty, 0);
}

TEST(FieldRecordsWrite, AppendsAfterWhatIsAlreadyThere)
{
    Packet packet;
    const Bytes typeRecord = Record("TYPE", "Order");
    packet.Append(typeRecord.data(), static_cast<int>(typeRecord.size()));
    const FieldList list = ListOf({ { "PROD", "W1" } });
    WriteFields(&packet, &list, 0);
    EXPECT_EQ(Payload(packet), Join({ typeRecord, Record("PROD", "W1"), kTerminator }));
}

// The longest value the reader takes in one piece: 4 tag bytes, the separator, 255 characters and
// the zero make 261.
TEST(FieldRecordsWrite, FullValueMakesA261ByteRecord)
{
    const std::string value(255, 'v');
    const FieldList list = ListOf({ { "NOTE", value } });
    Packet packet;
    WriteFields(&packet, &list, 0);
    EXPECT_EQ(Payload(packet).size(), 261u + kTerminator.size());
    EXPECT_EQ(Payload(packet), Join({ Record("NOTE", value), kTerminator }));
}

TEST(FieldRecordsRead, RoundTripThroughAFinishedPacketKeepsOrderAndReplacesTheOldList)
{
    const FieldList sent = ListOf(kMixed);
    Packet packet;
    WriteFields(&packet, &sent, 0);
    packet.FinishPacket();

    // The list starts with a field the packet lacks, so a reader that merged instead of replacing
    // would leave OLD1 behind.
    FieldList received = ListOf({ { "OLD1", "gone" } });
    ReadFields(packet, nullptr, &received, 0);
    EXPECT_EQ(EntriesOf(received), kMixed);
}

TEST(FieldRecordsRead, RecordBoundariesFollowTheZeroBytes)
{
    // In the zero case the "I" of CITY is passed over as the separator, which leaves "TY:Rome" as
    // the value. In the long case 255 of the 300 characters form the value and one more is
    // consumed where the zero would stand; of the 44 left, 4 are the tag, 1 the separator and 39
    // the next value.
    const struct {
        const char* name;
        Bytes payload;
        Entries read;
    } cases[] = {
        { "stops at the terminator",
            Join({ Record("FNAM", "Bob"), kTerminator, Record("CITY", "Rome") }),
            { { "FNAM", "Bob" } } },
        { "terminator first", Join({ kTerminator, Record("CITY", "Rome") }), {} },
        { "single record without terminator", Record("TYPE", "Register"),
            { { "TYPE", "Register" } } },
        // The zero inside "ab\0cd" ends the value; the next tag is read from "cd\0C".
        { "zero inside a value",
            Join(
                { Text("NOTE:ab"), { 0 }, Text("cd"), { 0 }, Record("CITY", "Rome"), kTerminator }),
            { { "NOTE", "ab" }, { std::string("cd\0C", 4), "TY:Rome" } } },
        // After 255 characters the next record is taken to start, zero or not.
        { "value longer than 255",
            Join({ Text("LONG:"), Text(std::string(300, 'x')), { 0 }, kTerminator }),
            { { "LONG", std::string(255, 'x') }, { "xxxx", std::string(39, 'x') } } },
        { "separator not checked", Join({ Text("FNAM#Bob"), { 0 }, kTerminator }),
            { { "FNAM", "Bob" } } },
        { "repeated tag replaced in place",
            Join({ Record("FNAM", "a"), Record("CITY", "b"), Record("FNAM", "c"), kTerminator }),
            { { "FNAM", "c" }, { "CITY", "b" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Packet packet = Finished(c.payload);
        FieldList list;
        ReadFields(packet, nullptr, &list, 0);
        EXPECT_EQ(EntriesOf(list), c.read);
    }
}

// The private bit reaches further here than in writing: WriteFields leaves out only "itcd" for it,
// while ReadFields also passes over "_CAL" and ";MTH".
TEST(FieldRecordsRead, SkipBitZeroPassesOverTheWizardsOwnAndPrivateFields)
{
    Packet packet;
    const FieldList sent = ListOf(kMixed);
    // Written with no flags, so the packet holds all six fields and whatever is missing later was
    // skipped by the reader.
    WriteFields(&packet, &sent, 0);
    packet.FinishPacket();

    const struct {
        unsigned flags;
        Entries read;
    } cases[] = {
        { 0, kMixed },
        { kSkipPrivate, { { "FNAM", "Bob" }, { "CITY", "" }, { "-Lng", "EN" } } },
        // Bit 1 means something only when writing.
        { kSkipUnderscore, kMixed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        FieldList list;
        ReadFields(packet, nullptr, &list, c.flags);
        EXPECT_EQ(EntriesOf(list), c.read);
    }
}

TEST(FieldRecordsRead, EchoesEachRecordToTheDisplayer)
{
    const Packet packet = Finished(Join({ Record("FNAM", "Bob"), Record("itcd", "x1"),
        Record("CITY", ""), kTerminator, Record("LATE", "no") }));

    // No list is given, so the echo must work without one. The skipped "itcd" is not shown, and
    // neither is LATE, which lies behind the terminator.
    ShownTextDisplayer display;
    ReadFields(packet, &display, nullptr, kSkipPrivate);
    EXPECT_EQ(display.text, "< FNAM >  Bob\r\n< CITY >  \r\n");

    // Each record is one write: a sink that keeps only the latest write shows a whole line.
    ShownTextDisplayer latest;
    latest.SetClearFirst(true);
    FieldList list;
    ReadFields(packet, &latest, &list, 0);
    EXPECT_EQ(latest.text, "< CITY >  ");
    // With no flags the private record counts too: FNAM, itcd and CITY.
    EXPECT_EQ(list.Count(), 3);
}

} // namespace
