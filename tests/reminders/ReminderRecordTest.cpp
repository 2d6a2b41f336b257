/*
 * Checks the fixed 220-byte form of a reminder from both directions. Records from Make are
 * compared with bytes that HandRecord builds, and hand-built bytes go through FromBytes to see
 * what is read, kept or refused. The later tests work on a record in memory: when it counts as
 * due, how a postponement moves it, and how huge intervals and short codes are treated.
 */
#include "reminders/ReminderRecord.h"

#include "reminders/ReminderBytes.h"
#include "support/ScopedEnv.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using remindertest::Bytes;
using remindertest::HandRecord;

Bytes ToVector(const ReminderRecord::Bytes& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

class ReminderRecordTest : public testing::Test {
private:
    // Due texts are local time; pin the zone so the expected digits hold everywhere.
    testsupport::ScopedEnv m_zone { "TZ", "UTC" };
};

TEST_F(ReminderRecordTest, NoDueTimeGivesElevenZeroDigits)
{
    ReminderRecord record = ReminderRecord::Make("BRV1", "Brevant", "/opt/brevant/brevant", 0, 0);

    HandRecord expected;
    EXPECT_EQ(ToVector(record.ToBytes()), expected.Build());
    EXPECT_EQ(record.DueText(), "00000000000");
}

TEST_F(ReminderRecordTest, LaysOutEveryFieldLittleEndian)
{
    // 1700000000 is 2023-11-14 22:13:20 UTC; thirty minutes on is 22:43.
    ReminderRecord record
        = ReminderRecord::Make("AB", "Brevant Deluxe 3", "/usr/bin/x", 30, 1700000000);

    // Make takes minutes but the record holds seconds: 30 becomes 1800, and 1700000000 + 1800
    // gives the due time. The two-letter code is padded with blanks to four bytes.
    HandRecord expected;
    expected.code = "AB  ";
    expected.text = "Brevant Deluxe 3";
    expected.created = 1700000000;
    expected.due = 1700001800;
    expected.interval = 1800;
    expected.dueText = "2311142243";
    expected.command = "/usr/bin/x";
    Bytes bytes = expected.Build();
    EXPECT_EQ(ToVector(record.ToBytes()), bytes);
    // A few bytes spelled out, so a mistake shared by the helper and the code still shows.
    EXPECT_EQ(bytes[0], 0xDC);
    EXPECT_EQ(bytes[1], 0x00);
    // 1700000000 is 0x6553F100, so the creation time lies here as 00 F1 53 65, lowest byte first.
    EXPECT_EQ(bytes[44], 0x00);
    EXPECT_EQ(bytes[45], 0xF1);
    EXPECT_EQ(bytes[46], 0x53);
    EXPECT_EQ(bytes[47], 0x65);
    EXPECT_EQ(bytes[52], 0x08);
    EXPECT_EQ(bytes[53], 0x07);
    EXPECT_EQ(bytes[66], 0x00);
    EXPECT_EQ(bytes[216], 'Z');
    EXPECT_EQ(bytes[217], 'Z');
}

TEST_F(ReminderRecordTest, CutsTextAndCommandToTheirFields)
{
    // The text field holds 32 characters with no terminator, while a command keeps at most 127
    // characters and a closing zero. Values of exactly these lengths come back whole; longer ones
    // lose their tails.
    std::string name32(32, 'n');
    std::string longName = name32 + "tail";
    std::string command127 = "/" + std::string(126, 'c');
    std::string longCommand = command127 + "/more";

    ReminderRecord exact = ReminderRecord::Make("P1", name32, command127, 1, 0);
    ReminderRecord::Bytes exactBytes = exact.ToBytes();
    EXPECT_EQ(exact.Text(), name32);
    EXPECT_EQ(exactBytes[44], 0x00); // the creation time follows with no terminator between
    EXPECT_EQ(exactBytes[12 + 31], 'n');
    EXPECT_EQ(exact.Command(), command127);

    ReminderRecord cut = ReminderRecord::Make("P1", longName, longCommand, 1, 0);
    EXPECT_EQ(cut.Text(), name32);
    EXPECT_EQ(cut.Command(), command127);
    // Byte 215 is the last of the command field, so a cut command still ends in zero.
    EXPECT_EQ(cut.ToBytes()[215], 0x00);
}

TEST_F(ReminderRecordTest, ReadsBackWhatItWrites)
{
    HandRecord hand;
    hand.postponed = 7;
    hand.due = 1234;
    Bytes bytes = hand.Build();
    bytes[72] = 0xAA; // reserved bytes survive a round trip untouched
    bytes[218] = 0x55;

    auto record = ReminderRecord::FromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Postponed(), 7u);
    EXPECT_EQ(record->Due(), 1234u);
    EXPECT_EQ(record->ProductCode(), "BRV1");
    EXPECT_EQ(ToVector(record->ToBytes()), bytes);
}

TEST_F(ReminderRecordTest, RefusesWrongSizeOrShortData)
{
    Bytes good = HandRecord().Build();
    EXPECT_FALSE(ReminderRecord::FromBytes(good.data(), 219));
    // Here the data is long enough and just the size field is off. Even 440, the size of two
    // records, is refused.
    for (std::uint32_t size : { 0u, 219u, 221u, 440u, 0xFFFFFFFFu }) {
        HandRecord hand;
        hand.size = size;
        Bytes bytes = hand.Build();
        EXPECT_FALSE(ReminderRecord::FromBytes(bytes.data(), bytes.size())) << size;
    }
}

TEST_F(ReminderRecordTest, IsDueOnlyAfterItsTime)
{
    struct Case {
        std::uint32_t due;
        std::int64_t now;
        bool expected;
    };
    // A due time of zero means none, however late the clock. Otherwise the comparison is strict: a
    // reminder for 1000 still waits at 1000 and is due at 1001.
    const Case cases[] = {
        { 0, 0, false },
        { 0, 2000000000, false },
        { 1000, 999, false },
        { 1000, 1000, false },
        { 1000, 1001, true },
    };
    for (const Case& c : cases) {
        HandRecord hand;
        hand.due = c.due;
        Bytes bytes = hand.Build();
        auto record = ReminderRecord::FromBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->IsDue(c.now), c.expected) << c.due << " at " << c.now;
    }
}

TEST_F(ReminderRecordTest, RescheduleMovesTheDueTimeAndCounts)
{
    ReminderRecord record = ReminderRecord::Make("P1", "x", "/x", 10, 1700000000);

    // Zero minutes keeps the interval of 600 seconds. The new due time counts from the clock
    // passed in, not from the old due time: 1700003600 + 600 = 1700004200, or 23:23 UTC.
    record.Reschedule(0, 1700003600);
    EXPECT_EQ(record.Interval(), 600u);
    EXPECT_EQ(record.Due(), 1700004200u);
    EXPECT_EQ(record.Postponed(), 1u);
    EXPECT_EQ(record.DueText(), "2311142323");

    // A nonzero argument replaces the interval, and the due text rolls over to 00:13 of the next
    // day.
    record.Reschedule(60, 1700003600);
    EXPECT_EQ(record.Interval(), 3600u);
    EXPECT_EQ(record.Due(), 1700007200u);
    EXPECT_EQ(record.Postponed(), 2u);
    EXPECT_EQ(record.DueText(), "2311150013");
}

TEST_F(ReminderRecordTest, HugeIntervalsStopAtTheLastTime)
{
    // In seconds this is 2^40 * 60, whose low 32 bits are all zero. Truncation would give an
    // interval of 0, so both fields must stop at the largest 32-bit value instead.
    ReminderRecord record = ReminderRecord::Make("P1", "x", "/x", 1LL << 40, 1700000000);
    EXPECT_EQ(record.Interval(), 0xFFFFFFFFu);
    EXPECT_EQ(record.Due(), 0xFFFFFFFFu);
}

TEST_F(ReminderRecordTest, CodesCompareAsFourBytes)
{
    ReminderRecord record = ReminderRecord::Make("AB", "x", "/x", 1, 0);
    // Codes are padded or cut to four bytes before they are compared, so an empty code equals four
    // blanks and BRV1XYZ is held as BRV1.
    EXPECT_TRUE(record.HasCode("AB"));
    EXPECT_TRUE(record.HasCode("AB  "));
    EXPECT_FALSE(record.HasCode("ABC"));
    EXPECT_TRUE(ReminderRecord::Make("", "x", "/x", 1, 0).HasCode("    "));
    EXPECT_TRUE(ReminderRecord::Make("BRV1XYZ", "x", "/x", 1, 0).HasCode("BRV1"));
}

} // namespace
