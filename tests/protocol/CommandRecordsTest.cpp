/*
 * Builds server replies out of command records and checks how NextCommand walks them. A record is
 * a four-character word, a big-endian argument length and the arguments; the first one starts
 * after the 8-byte header and the last must end before the 2-byte check value. The packet's length
 * doubles as the read position, so a walk starts with setLength(0) and a test that compares whole
 * frames must restore the length first. NextCommand also rewrites numbers inside the packet, which
 * is why the cases build a new packet each time.
 */
#include "protocol/PacketRecords.h"

#include "protocol/Packet.h"
#include "protocol/PacketBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

// The argument length is passed apart from the arguments so that a case can make the two disagree.
// The word must have at least four characters, as exactly four are read.
Bytes Command(const char* word, std::uint32_t argumentLength, const Bytes& arguments)
{
    return Join({ Text(std::string_view(word, 4)), BigEndian(argumentLength), arguments });
}

// Copies the value as it lies in memory, so comparisons with converted fields hold on a machine of
// either byte order.
Bytes Host(std::uint32_t value)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes At(const std::uint8_t* at, std::size_t count)
{
    return Bytes(at, at + count);
}

/// Every record NextCommand hands out, walking from the start.
std::vector<std::string> Walk(Packet& reply)
{
    std::vector<std::string> words;
    reply.setLength(0);
    std::uint8_t* record = nullptr;
    while (NextCommand(reply, record))
        words.emplace_back(reinterpret_cast<const char*>(record), 4);
    // A finished walk must also clear the pointer, so that a caller cannot go on using the last
    // record.
    EXPECT_EQ(record, nullptr);
    return words;
}

TEST(CommandRecords, IntegersAreTurnedToHostOrderInPlace)
{
    // Both argument lengths count a four-byte label first: 4 + 4 = 8 for GOTO and 4 + 5 * 4 = 24
    // for TXTL. The large values are negative numbers in two's complement, 0xFFFFFFFE being -2 and
    // 0xFFFFFFEC being -20.
    const Bytes gotoArgs = Join({ Text("PG02"), BigEndian(0xFFFFFFFE) });
    const Bytes txtlArgs = Join({ Text("LBL1"), BigEndian(10), BigEndian(0xFFFFFFEC),
        BigEndian(300), BigEndian(0x01020304), BigEndian(0x7FFFFFFF) });
    const Bytes setfArgs = Join({ Text("FNAM"), { 3 }, Text("Bob") });
    Packet reply = Finished(Join({ Command("GOTO", 8, gotoArgs), Command("TXTL", 24, txtlArgs),
        Command("SETF", 8, setfArgs) }));
    // Kept to show at the end that converting integers in place never touched the check value.
    const Bytes checkBytes = At(reply.data() + reply.size() - 2, 2);

    reply.setLength(0);
    std::uint8_t* record = nullptr;

    ASSERT_TRUE(NextCommand(reply, record));
    EXPECT_EQ(record, reply.data() + 8);
    EXPECT_EQ(At(record + 4, 4), Host(8));
    EXPECT_EQ(At(record + 8, 4), Text("PG02"));
    // Integers start 12 bytes into a record, after the word, the argument length and the label.
    EXPECT_EQ(At(record + 12, 4), Host(0xFFFFFFFE));
    EXPECT_EQ(CommandArgumentLength(record), 8u);
    EXPECT_EQ(CommandInteger(record, 0), -2);
    // The position already stands at the next record: 8 for the header plus 16 for GOTO, which is
    // where TXTL is found below.
    EXPECT_EQ(reply.length(), 8 + 16);
    // Room is counted from the start of the record up to the check value and does not depend on
    // the read position. Here the frame is 8 + 16 + 32 + 16 + 2 = 74 bytes, which leaves 64.
    EXPECT_EQ(CommandRoom(reply, record), reply.size() - 2 - 8);

    ASSERT_TRUE(NextCommand(reply, record));
    EXPECT_EQ(record, reply.data() + 24);
    EXPECT_EQ(CommandArgumentLength(record), 24u);
    EXPECT_EQ(At(record + 8, 4), Text("LBL1"));
    const std::int32_t expected[] = { 10, -20, 300, 0x01020304, 0x7FFFFFFF };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CommandInteger(record, i), expected[i]) << i;

    // SETF carries no integers: only its argument length changes.
    ASSERT_TRUE(NextCommand(reply, record));
    EXPECT_EQ(At(record + 4, 4), Host(8));
    EXPECT_EQ(At(record + 8, 8), setfArgs);

    EXPECT_FALSE(NextCommand(reply, record));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(At(reply.data() + reply.size() - 2, 2), checkBytes);
}

TEST(CommandRecords, EmptyReplyEndsAtOnce)
{
    Packet reply = Finished({});
    // The length field counts the check value, so an empty payload gives 2.
    ASSERT_EQ(reply.LengthField(), 2);
    const Bytes before = FrameOf(reply);
    reply.setLength(0);
    std::uint8_t stale = 0;
    // Starts out non-null so that the test can tell a pointer that was cleared from one that was
    // left alone.
    std::uint8_t* record = &stale;
    EXPECT_FALSE(NextCommand(reply, record));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(reply.length(), 8);
    // Header and check value together; the walk left the length at 8, which would hide the last
    // two bytes from the comparison.
    reply.setLength(10);
    EXPECT_EQ(FrameOf(reply), before);
}

TEST(CommandRecords, WalkEndsAtRecordsThatReachIntoTheCheckValue)
{
    // Each payload is paired with the words the walk should yield. A bare record needs 8 bytes and
    // GOTO needs 16, so GOTO with a label alone has 12 and its integer would run into the check
    // value. In the last case HIDF claims 12 bytes: 4 are its own name and 8 are the whole PAGE
    // record, so the walk resumes at TCMD.
    const struct {
        const char* name;
        Bytes payload;
        std::vector<std::string> words;
    } cases[] = {
        { "head alone fits", Command("PAGE", 0, {}), { "PAGE" } },
        { "head one byte short", Join({ Text("PAGE"), Bytes(3, 0) }), {} },
        { "integer fits exactly", Command("GOTO", 8, Join({ Text("PG01"), BigEndian(3) })),
            { "GOTO" } },
        { "integer reaches the check value", Command("GOTO", 8, Text("PG01")), {} },
        { "fifth integer missing", Command("TXTR", 24, Join({ Text("LBL1"), Bytes(16, 0) })), {} },
        { "later record cut short", Join({ Command("NSCR", 0, {}), Text("PSCR"), Bytes(2, 0) }),
            { "NSCR" } },
        { "unknown word is still a record", Command("WHAT", 0, {}), { "WHAT" } },
        // Integers are bounded by the check value, not by the record's own N: SHWA's integer
        // is the next record's N.
        { "integers past N", Join({ Command("SHWA", 0, {}), Text("ABCD"), BigEndian(1) }),
            { "SHWA", "ABCD" } },
        { "N past the end",
            Join({ Command("SETF", 0xFFFFFFFF, Text("FNAM")), Command("PAGE", 0, {}) }),
            { "SETF" } },
        { "N skips a record",
            Join({ Command("HIDF", 12, Text("NAME")), Command("PAGE", 0, {}),
                Command("TCMD", 0, {}) }),
            { "HIDF", "TCMD" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Packet reply = Finished(c.payload);
        EXPECT_EQ(Walk(reply), c.words);
    }
}

TEST(CommandRecords, RecordLeftUnchangedWhenItsIntegersDoNotFit)
{
    // ADCT takes six integers and 20 bytes hold five. The fit has to be judged before anything is
    // converted, or the argument length and the first five would already be changed when the walk
    // gives up.
    const Bytes payload = Command("ADCT", 28, Join({ Text("LIST"), Bytes(20, 0xAB) }));
    Packet reply = Finished(payload);
    const Bytes before = FrameOf(reply);
    EXPECT_TRUE(Walk(reply).empty());
    reply.setLength(static_cast<std::int32_t>(before.size()));
    EXPECT_EQ(FrameOf(reply), before);
}

TEST(CommandRecords, CursorBelowTheHeaderStartsAtTheFirstRecord)
{
    // Used as an offset, a negative start would point before the packet's data, and 7 is the last
    // value below the 8-byte header.
    for (std::int32_t start : { -100000, -1, 0, 7 }) {
        SCOPED_TRACE(start);
        Packet reply = Finished(Command("NSCR", 0, {}));
        reply.setLength(start);
        std::uint8_t* record = nullptr;
        ASSERT_TRUE(NextCommand(reply, record));
        EXPECT_EQ(record, reply.data() + 8);
    }
}

TEST(CommandRecords, LookupFollowsTheCommandTable)
{
    const struct {
        const char* word;
        std::int16_t index;
        int integers;
    } cases[] = {
        { "SETF", 0, 0 },
        { "SETP", 1, 0 },
        { "HIDF", 2, 0 },
        { "SHWA", 3, 1 },
        { "SHOF", 4, 0 },
        { "ADED", 5, 5 },
        { "ADHP", 6, 5 },
        { "ADCT", 7, 6 },
        { "STCP", 8, 1 },
        { "NSCR", 9, 0 },
        { "PSCR", 10, 0 },
        { "ADJF", 11, 4 },
        { "GSNM", 12, 0 },
        { "GOTO", 13, 1 },
        { "TXTL", 14, 5 },
        { "TXTC", 15, 5 },
        { "TXTR", 16, 5 },
        { "FNTN", 17, 0 },
        { "FNTS", 18, 0 },
        { "FNTY", 19, 0 },
        { "PAGE", 20, 0 },
        { "SETB", 21, 0 },
        { "TCMD", 22, 0 },
        // Only the first four characters count, and they count exactly.
        { "GOTOXYZ", 13, 1 },
        { "goto", kUnknownCommand, 0 },
        { "GOT\0", kUnknownCommand, 0 },
        { "ZZZZ", kUnknownCommand, 0 },
        { " SET", kUnknownCommand, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(LookupCommand(c.word), c.index);
        // The count is asked for unknown words as well, so it must accept kUnknownCommand, far
        // beyond the last table index of 22, and answer 0.
        EXPECT_EQ(CommandIntegerCount(LookupCommand(c.word)), c.integers);
    }
    EXPECT_EQ(kUnknownCommand, 9999);
    EXPECT_EQ(LookupCommand(nullptr), kUnknownCommand);
}

} // namespace
