#include "protocol/Packet.h"
#include "protocol/PacketBytes.h"
#include "protocol/PacketRecords.h"
#include "protocol/ShownTextDisplayer.h"
#include "record/Field.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

/// A packet whose array holds exactly bytes, with no spare capacity, so the sanitizer sees
/// any read past its end; `length` is set to whatever the case needs.
Packet Exactly(const Bytes& bytes, std::int32_t length)
{
    Packet built;
    // Emptying both the array and the length makes Append start at offset 0, with no header ahead
    // of the given bytes.
    built.resize(0);
    built.ClearPacket();
    built.Append(bytes.data(), static_cast<int>(bytes.size()));
    // Comes after Append, which moves the length itself. This changes the claim and leaves the
    // array alone.
    built.setLength(length);
    // A copied vector allocates just its size.
    Packet exact(built);
    return exact;
}

// The two vectors run in parallel: entry i of each describes the same record, with offsets counted
// from the start of the array.
struct Walked {
    std::vector<std::size_t> offsets;
    std::vector<std::string> words;
};

/// Walks the commands, checking each record handed out lies whole before the check value.
Walked WalkCommands(Packet& packet)
{
    Walked walked;
    // Discards the length the packet was built with, so that value has no effect on the walk.
    packet.setLength(0);
    std::uint8_t* record = nullptr;
    while (NextCommand(packet, record)) {
        const std::size_t offset = static_cast<std::size_t>(record - packet.data());
        const int integers = CommandIntegerCount(LookupCommand(reinterpret_cast<char*>(record)));
        // A command without integers needs just its 8-byte head. One with integers has four more
        // bytes before them and four for each: one integer makes 16, five make 32.
        const std::size_t needed = integers > 0 ? 12 + 4 * std::size_t(integers) : 8;
        EXPECT_GE(offset, 8u);
        EXPECT_GE(CommandRoom(packet, record), needed);
        // The extra 2 keeps the record clear of the check value at the end of the array.
        EXPECT_LE(offset + needed + 2, packet.size());
        walked.offsets.push_back(offset);
        // The word has no closing zero, so its length is passed along.
        walked.words.emplace_back(reinterpret_cast<const char*>(record), 4);
        // Every step moves at least a head forward, so no walk outlasts its packet.
        if (walked.offsets.size() > packet.size() / 8)
            ADD_FAILURE() << "walk did not end";
    }
    // A finished walk must leave the pointer null, not on the last record.
    EXPECT_EQ(record, nullptr);
    return walked;
}

void ExpectValuesFit(const FieldList& list)
{
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_LE(list.At(i).Length(), 255u);
}

Bytes FieldFrame()
{
    // Covers an ordinary value, one of 255 characters, the most ExpectValuesFit accepts, and an
    // empty one.
    FieldList list;
    list.SetString(FieldTag("FNAM"), "Roberta");
    list.SetString(FieldTag("CITY"), std::string(255, 'c'));
    list.SetString(FieldTag("ZIPC"), "");
    Packet packet;
    WriteFields(&packet, &list, 0);
    packet.FinishPacket();
    return FrameOf(packet);
}

Bytes CommandFrame()
{
    // Each number counts the bytes that follow it in its record: 8 is PG03 plus a four-byte
    // integer, 24 is LBL2 plus 20 bytes, 9 is 4 + 1 + 4, and 0 is a bare head. A wrong count would
    // misplace the next record.
    const Bytes payload = Join({ Text("GOTO"), BigEndian(8), Text("PG03"), BigEndian(2),
        Text("TXTC"), BigEndian(24), Text("LBL2"), Bytes(20, 0x11), Text("SETF"), BigEndian(9),
        Text("FNAM"), { 4 }, Text("Anna"), Text("NSCR"), BigEndian(0) });
    return FrameOf(Finished(payload));
}

std::vector<std::int32_t> LengthsFor(std::size_t size, std::size_t fullSize)
{
    const auto cut = static_cast<std::int32_t>(size);
    // For 10 bytes cut from a frame of 83 this gives 10, 9, 11, 83, 0, -1 and the two 32-bit
    // limits, so the claim agrees with the array, falls short of it or runs past it.
    return { cut, cut - 1, cut + 1, static_cast<std::int32_t>(fullSize), 0, -1,
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() };
}

TEST(ProtocolRobustness, TruncatedFieldPacketsReadAPrefixOfTheWholeOne)
{
    const Bytes whole = FieldFrame();
    FieldList full;
    ReadFields(Exactly(whole, static_cast<std::int32_t>(whole.size())), nullptr, &full, 0);
    ASSERT_EQ(full.Count(), 3);

    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        for (std::int32_t length : LengthsFor(size, whole.size())) {
            SCOPED_TRACE(testing::Message() << "size " << size << " length " << length);
            const Packet packet = Exactly(cut, length);
            FieldList list;
            ShownTextDisplayer display;
            ReadFields(packet, &display, &list, 0);
            ASSERT_LE(list.Count(), full.Count());
            for (int i = 0; i < list.Count(); ++i) {
                EXPECT_EQ(list.At(i).GetTag(), full.At(i).GetTag());
                // Only the record the cut runs through may come out short.
                const std::string value = list.At(i).CopyValueText();
                EXPECT_EQ(full.At(i).CopyValueText().substr(0, value.size()), value);
                if (i + 1 < list.Count()) {
                    EXPECT_EQ(value, full.At(i).CopyValueText());
                }
            }
        }
    }
}

TEST(ProtocolRobustness, TruncatedCommandPacketsWalkAPrefixOfTheWholeOne)
{
    const Bytes whole = CommandFrame();
    Packet reference = Exactly(whole, 0);
    const Walked full = WalkCommands(reference);
    ASSERT_EQ(full.words, (std::vector<std::string> { "GOTO", "TXTC", "SETF", "NSCR" }));

    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        SCOPED_TRACE(size);
        Packet packet = Exactly(cut, 0);
        const Walked walked = WalkCommands(packet);
        ASSERT_LE(walked.words.size(), full.words.size());
        for (std::size_t i = 0; i < walked.words.size(); ++i) {
            // Matching offsets as well as words catches a walker that loses its place and picks up
            // a later record.
            EXPECT_EQ(walked.offsets[i], full.offsets[i]);
            EXPECT_EQ(walked.words[i], full.words[i]);
        }
    }
}

// Bytes drawn mostly from the protocol's own vocabulary, so parsers get past the first record.
Bytes RandomFrame(std::mt19937& random)
{
    // The pieces mix words with awkward numbers. As a signed 32-bit value, 0xFFFFFFFF is -1, and
    // 0x7FFFFFF0 is 15 below the maximum, so adding 16 to it would overflow.
    static const std::vector<Bytes> pieces = {
        Text("ZZZZ"),
        Text("GOTO"),
        Text("TXTL"),
        Text("ADCT"),
        Text("SETF"),
        Text("FNAM:"),
        Text(";MTH:"),
        { 0 },
        { 0, 0, 0, 4 },
        { 0, 0, 0, 24 },
        { 0xFF, 0xFF, 0xFF, 0xFF },
        { 0x7F, 0xFF, 0xFF, 0xF0 },
        { 0x01, 0x00, 0x00, 0x00, 0x00, 0x02 },
    };
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> pieceCount(0, 40);

    Bytes bytes;
    // A count of 0 gives an empty frame, and 40 pieces of six bytes give the longest, 240.
    const int count = pieceCount(random);
    for (int i = 0; i < count; ++i) {
        // 96 of 256 values, three in eight, choose a piece. Pieces average about four bytes, so
        // they still supply most of the output.
        if (byte(random) < 96) {
            const Bytes& piece = pieces[pick(random)];
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        } else {
            bytes.push_back(static_cast<std::uint8_t>(byte(random)));
        }
    }
    return bytes;
}

/// The validity rule worked out from the bytes alone.
bool FrameAddsUp(const Bytes& bytes, std::size_t length)
{
    // Needs a length from 8 up to bytes.size(), which the caller ensures; the indexing here has no
    // checks of its own.
    const std::uint32_t lengthField = std::uint32_t(bytes[2]) << 24 | std::uint32_t(bytes[3]) << 16
        | std::uint32_t(bytes[4]) << 8 | bytes[5];
    // Widened before the addition, since 0xFFFFFFFF + 8 would wrap to 7 in 32 bits.
    if (std::uint64_t(lengthField) + 8 != length)
        return false;
    unsigned sum = 0;
    for (std::size_t i = 6; i < length - 2; ++i)
        sum += bytes[i];
    // The mask matches the 16-bit check value: a sum of 76569 is compared as 11033.
    return (sum & 0xFFFF) == (unsigned(bytes[length - 2]) << 8 | bytes[length - 1]);
}

std::int32_t RandomLength(std::mt19937& random, std::size_t size)
{
    const auto exact = static_cast<std::int32_t>(size);
    // Five equally likely kinds of claim: exact, too long, anywhere near the size, arbitrary bits,
    // and the maximum.
    switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0:
        return exact;
    case 1:
        return exact + std::uniform_int_distribution<std::int32_t>(1, 1000)(random);
    case 2:
        return std::uniform_int_distribution<std::int32_t>(-20, exact + 20)(random);
    case 3:
        // All 32 bits are kept, so about half of these lengths come out negative.
        return static_cast<std::int32_t>(random());
    default:
        return std::numeric_limits<std::int32_t>::max();
    }
}

TEST(ProtocolRobustness, RandomBytesStayInsideTheArray)
{
    std::mt19937 random(0x5EED1234u);
    for (int round = 0; round < 4000; ++round) {
        // Every fourth round is a well-formed frame around random payload.
        const Bytes bytes
            = round % 4 == 0 ? FrameOf(Finished(RandomFrame(random))) : RandomFrame(random);
        const std::int32_t length = RandomLength(random, bytes.size());
        SCOPED_TRACE(testing::Message() << "round " << round << " length " << length);

        const Packet packet = Exactly(bytes, length);
        FieldList list;
        ShownTextDisplayer display;
        ReadFields(packet, &display, &list, round % 2 == 0 ? 0 : kSkipPrivate);
        ExpectValuesFit(list);
        // Each record takes at least six bytes of the array.
        EXPECT_LE(std::size_t(list.Count()) * 6, bytes.size());

        // Judging and decoding the frame must not read past it either.
        const bool whole = length >= 8 && std::size_t(length) <= bytes.size();
        if (!whole) {
            EXPECT_FALSE(packet.IsValid(false));
        } else {
            EXPECT_EQ(packet.IsValid(false), FrameAddsUp(bytes, std::size_t(length)));
        }
        if (length < 0 || std::size_t(length) > bytes.size()) {
            EXPECT_EQ(packet.StoredCheckValue(), 0);
        }

        Packet commands = Exactly(bytes, length);
        WalkCommands(commands);
    }
}

} // namespace
