/*
 * Pins down the byte layout of a packet and the rules that make a frame valid. A packet is started
 * by its constructor or StartPacket, filled with Append and closed with FinishPacket, then
 * compared byte for byte or through its decoders. A frame holds two marker bytes, a four-byte
 * big-endian length L, a sequence byte, a type byte, the payload and a two-byte check value, so it
 * takes L + 8 bytes. The length can be set apart from the array's size, which is how the tests
 * stage cut and overlong frames.
 */
#include "protocol/Packet.h"

#include "protocol/PacketBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

Packet DataPacket(const std::string& payload)
{
    return Finished(Text(payload));
}

TEST(PacketFrame, AcknowledgementsAreTenBytesWithTheirCheckValue)
{
    // The check value sums the bytes from the sequence on: 0x01 + 0x59 = 0x005A and 0x01 + 0x4E =
    // 0x004F. With no payload, the length field counts just the sequence and the type.
    const struct {
        char type;
        Bytes frame;
    } cases[] = {
        { Packet::kAck, { 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x59, 0x00, 0x5A } },
        { Packet::kNak, { 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x4E, 0x00, 0x4F } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Packet packet(c.type);
        packet.FinishPacket();
        EXPECT_EQ(FrameOf(packet), c.frame);
        EXPECT_EQ(packet.size(), c.frame.size());
        EXPECT_TRUE(packet.IsValid(false));
        // Asking for data adds a test of the type, so a sound acknowledgement still fails here.
        EXPECT_FALSE(packet.IsValid(true));
    }
}

TEST(PacketFrame, TypeRecordPacketWithSequenceTwo)
{
    Packet packet;
    // The constructor has already started sequence 1, so this second start is what puts 0x02 in
    // the frame.
    packet.StartPacket(Packet::kData);
    const char record[] = "TYPE:Register"; // the closing 0x00 belongs to the record
    packet.Append(record, sizeof record);
    packet.FinishPacket();

    // The record is 14 bytes with its zero, so L is 2 + 14 = 16 (0x10) and the frame 16 + 8 = 24.
    Bytes expected = Join({ { 0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x02, 0x44 },
        Bytes(record, record + sizeof record), { 0x05, 0x07 } });
    ASSERT_EQ(expected.size(), 24u);
    EXPECT_EQ(FrameOf(packet), expected);
    EXPECT_EQ(packet.LengthField(), 16);
    EXPECT_EQ(packet.StoredCheckValue(), 0x0507);
    EXPECT_EQ(packet.CheckValue(), 0x0507);
    EXPECT_TRUE(packet.IsValid(true));
}

TEST(PacketFrame, CheckValueWrapsPastSixteenBits)
{
    const Packet packet = DataPacket(std::string(300, '\xFF'));
    // Sequence 1, type 'D' and 300 bytes of 0xFF add up to 76569.
    const std::uint16_t expected = (1 + 0x44 + 300 * 0xFF) - 65536;
    // The sum is kept modulo 65536: 76569 - 65536 = 11033.
    EXPECT_EQ(packet.CheckValue(), expected);
    EXPECT_EQ(packet.StoredCheckValue(), expected);
    EXPECT_EQ(packet.LengthField(), 302);
    EXPECT_EQ(packet.length(), 310);
    EXPECT_TRUE(packet.IsValid(true));
}

TEST(PacketFrame, ConstructionStartsAPacketAtOnce)
{
    const Packet data;
    EXPECT_EQ(FrameOf(data), (Bytes { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 'D' }));
    EXPECT_EQ(data.sequence(), 1);
    EXPECT_FALSE(data.checkAppended());

    const Packet nak(Packet::kNak);
    EXPECT_EQ(nak.length(), Packet::kHeaderSize);
    EXPECT_EQ(nak.type(), 'N');
    EXPECT_EQ(nak.sequence(), 1);
}

TEST(PacketFrame, SequenceRunsToOneHundredThenBackToOne)
{
    Packet packet;
    // The constructor supplies sequence 1, so 99 restarts reach 100. The next start must give 1,
    // not 0 or 101, and it uses another type to show that the types share one counter.
    for (int expected = 1; expected <= 100; ++expected) {
        if (expected > 1)
            packet.StartPacket(Packet::kData);
        ASSERT_EQ(packet.sequence(), expected);
        ASSERT_EQ(packet.data()[Packet::kSequenceOffset], expected);
    }
    packet.StartPacket(Packet::kAck);
    EXPECT_EQ(packet.sequence(), 1);
    EXPECT_EQ(packet.data()[Packet::kSequenceOffset], 1);

    // Every object counts for itself.
    const Packet other;
    EXPECT_EQ(other.sequence(), 1);
}

TEST(PacketFrame, RestartingDropsTheOldFrame)
{
    Packet packet = DataPacket(std::string(40, 'x'));
    packet.StartPacket(Packet::kAck);
    packet.FinishPacket();
    EXPECT_EQ(packet.size(), 10u);
    EXPECT_EQ(packet.length(), 10);
    EXPECT_EQ(packet.LengthField(), 2);
    // The restart moved the sequence to 2, and none of the 40 old payload bytes may remain in the
    // sum.
    EXPECT_EQ(packet.StoredCheckValue(), 2 + 'Y');
    EXPECT_TRUE(packet.IsValid(false));
}

TEST(PacketFrame, AppendIgnoresEmptyAndNegativeCounts)
{
    Packet packet;
    packet.Append("abc", 0);
    packet.Append("abc", -3);
    // A null source is dropped even with a positive count.
    packet.Append(nullptr, 3);
    EXPECT_EQ(packet.length(), Packet::kHeaderSize);
    EXPECT_EQ(packet.size(), std::size_t(Packet::kHeaderSize));
}

TEST(PacketFrame, DecodersNeedTheirBytes)
{
    // L is 2 + 7 = 9. Its four bytes end at offset 5, so a length of 5 decodes to 0 and a length
    // of 6 to 9. The check sum begins at offset 6, so seven bytes add up to the sequence alone, 1.
    Packet packet = DataPacket("payload");
    const struct {
        std::int32_t length;
        std::int32_t lengthField;
        std::uint16_t checkValue;
    } cases[] = {
        { 0, 0, 0 }, { 5, 0, 0 }, { 6, 9, 0 }, { 7, 9, 1 }, // the sequence byte alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        packet.setLength(c.length);
        // While the flag is set, the last two bytes count as the stored check value and stay out
        // of the sum. It is cleared so that the sum runs right up to the length.
        packet.setCheckAppended(false);
        EXPECT_EQ(packet.LengthField(), c.lengthField);
        EXPECT_EQ(packet.CheckValue(), c.checkValue);
    }
    packet.setLength(static_cast<std::int32_t>(packet.size()) + 1);
    EXPECT_EQ(packet.StoredCheckValue(), 0);
}

TEST(PacketValidity, RejectsEveryFlawThatMatters)
{
    const struct {
        const char* name;
        char type;
        // Runs after FinishPacket, so the stored length and check value do not follow the change.
        // The frame starts out as 16 bytes with L = 8; lowering L to 7, for instance, calls for 15
        // bytes and no longer matches.
        std::function<void(Packet&)> damage;
        bool requireData;
        bool valid;
    } cases[] = {
        { "intact", 'D', [](Packet&) {}, true, true },
        { "empty", 'D', [](Packet& p) { p.setLength(0); }, false, false },
        { "seven bytes", 'D', [](Packet& p) { p.setLength(7); }, false, false },
        { "header only", 'D', [](Packet& p) { p.setLength(8); }, false, false },
        { "length field one short", 'D', [](Packet& p) { --p.data()[5]; }, false, false },
        { "length field one long", 'D', [](Packet& p) { ++p.data()[5]; }, false, false },
        { "length field high byte", 'D', [](Packet& p) { p.data()[2] = 0x80; }, false, false },
        { "frame one byte short", 'D', [](Packet& p) { p.setLength(p.length() - 1); }, false,
            false },
        { "length past the array", 'D', [](Packet& p) { p.setLength(p.length() + 1); }, false,
            false },
        { "bad check value", 'D', [](Packet& p) { ++p.data()[p.length() - 1]; }, false, false },
        { "payload changed", 'D', [](Packet& p) { ++p.data()[9]; }, false, false },
        { "sequence changed", 'D', [](Packet& p) { ++p.data()[6]; }, false, false },
        { "not data", 'X', [](Packet&) {}, true, false },
        { "not data, not asked", 'X', [](Packet&) {}, false, true },
        // Markers are the exchanger's business, not the frame's.
        { "markers", 'D',
            [](Packet& p) {
                // Both markers lie before offset 6, outside the sum, so the check value still
                // agrees.
                p.data()[0] = 0x7E;
                p.data()[1] = 0x55;
            },
            true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Packet packet(c.type);
        packet.Append("abcdef", 6);
        packet.FinishPacket();
        c.damage(packet);
        EXPECT_EQ(packet.IsValid(c.requireData), c.valid);
        // IsValid must leave the flag as FinishPacket set it.
        EXPECT_TRUE(packet.checkAppended());
    }
}

// How the exchanger fills a packet: the six lead bytes first, then L + 2 more into the array.
TEST(PacketValidity, ReceivedIntoAClearedPacket)
{
    const Packet sent = DataPacket("HELO:world");
    const Bytes wire = FrameOf(sent);

    Packet received = DataPacket(std::string(100, 'z'));
    // Unlike StartPacket, this writes no header, so the next Append lands at offset 0, where the
    // lead bytes belong.
    received.ClearPacket();
    EXPECT_EQ(received.length(), 0);
    EXPECT_FALSE(received.checkAppended());

    received.Append(wire.data(), Packet::kLeadSize);
    EXPECT_EQ(received.LengthField(), sent.LengthField());
    EXPECT_EQ(received.CheckValue(), 0);
    const std::uint64_t frame
        = Packet::FrameSize(static_cast<std::uint32_t>(received.LengthField()));
    ASSERT_EQ(frame, wire.size());

    // A larger array left over from an earlier frame still holds stale bytes past the frame.
    received.resize(static_cast<std::size_t>(frame) + 50);
    // Copying into the array does not move the length, so setLength has to follow: 6 + 12 + 2 =
    // 20. The 50 stale bytes then lie outside the frame.
    std::memcpy(received.data() + received.length(), wire.data() + Packet::kLeadSize,
        wire.size() - Packet::kLeadSize);
    received.setLength(received.length() + received.LengthField() + Packet::kCheckSize);
    EXPECT_TRUE(received.IsValid(true));
    EXPECT_FALSE(received.checkAppended());
    // IsValid has just passed with the flag off, but CheckValue needs it on to leave out the two
    // check bytes.
    received.setCheckAppended(true);
    EXPECT_EQ(received.CheckValue(), sent.CheckValue());

    // A body byte that never arrived leaves a stale one in its place, and the frame fails.
    received.data()[received.length() - 4] ^= 0x20;
    // The flip turns the 'l' of "world" into 'L', which lowers the sum by 32.
    EXPECT_FALSE(received.IsValid(true));
}

TEST(PacketValidity, LargeLengthFieldsCanBeRefusedBeforeSizing)
{
    // The 8 is added in 64 bits; in 32 bits the result would wrap to 7 and a huge claim would look
    // tiny.
    EXPECT_EQ(Packet::FrameSize(0xFFFFFFFFu), 0x100000007ull);
    // 65528 + 8 = 65536 just fits the limit, and one more byte exceeds it.
    EXPECT_LE(Packet::FrameSize(65528), Packet::kMaxFrameSize);
    EXPECT_GT(Packet::FrameSize(65529), Packet::kMaxFrameSize);
}

TEST(PacketValidity, FinishingACleanedPacketStaysInsideTheArray)
{
    Packet packet(Packet::kAck);
    packet.resize(0);
    packet.ClearPacket();
    // The empty array has no header to take a length field, so that write must be skipped and just
    // the two check bytes are added.
    packet.FinishPacket();
    EXPECT_EQ(packet.length(), 2);
    EXPECT_EQ(packet.size(), 2u);
    EXPECT_FALSE(packet.IsValid(false));
}

} // namespace
