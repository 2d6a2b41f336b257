/*
 * Feeds cut, altered and random bytes to ReminderKeeper::Parse and checks which records survive.
 * The rule under test is that reading goes from the front and ends at the first record that is
 * incomplete or wrong, keeping those before it. Two further tests put bad data in the stored
 * settings value and open a keeper on it, one of them saving to see what is written back.
 */
#include "reminders/ReminderKeeper.h"

#include "reminders/ReminderBytes.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace remindertest;

// Builds valid records back to back, coded P100, P101 and so on. The codes fill all four
// characters, so they compare without padding, and their order shows which records were kept.
Bytes Records(int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i) {
        HandRecord hand;
        hand.code = "P" + std::to_string(100 + i);
        hand.due = 1000 + i;
        Bytes one = hand.Build();
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

std::vector<std::string> Codes(const std::vector<ReminderRecord>& records)
{
    std::vector<std::string> codes;
    for (const ReminderRecord& record : records)
        codes.push_back(record.ProductCode());
    return codes;
}

TEST(ScheduleDamageTest, TruncatedValueKeepsTheWholeRecordsBeforeTheCut)
{
    Bytes full = Records(3);
    // Tries each length from 0 to 660 bytes. A partial record at the end does not count: 439 bytes
    // give one record, 440 give two.
    for (std::size_t size = 0; size <= full.size(); ++size) {
        // A copy of exactly the cut length, so reading past it is caught by the sanitizers.
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        auto records = ReminderKeeper::Parse(cut.data(), cut.size());
        ASSERT_EQ(records.size(), size / 220) << size;
    }
}

TEST(ScheduleDamageTest, WrongSizeFieldEndsTheList)
{
    for (std::uint32_t size : { 0u, 1u, 8u, 219u, 221u, 440u, 0x7FFFFFFFu, 0xFFFFFFFFu }) {
        HandRecord bad;
        bad.code = "BAD1";
        bad.size = size;
        // The good record after the bad one must not turn up. With its size field wrong there is
        // no sure place where the next record starts, so the list ends instead of skipping ahead.
        Bytes value = Concat({ Records(2), bad.Build(), Records(1) });
        auto records = ReminderKeeper::Parse(value.data(), value.size());
        EXPECT_EQ(Codes(records), (std::vector<std::string> { "P100", "P101" })) << size;
    }
}

TEST(ScheduleDamageTest, KeepsTwentyOfALongerList)
{
    Bytes value = Records(25);
    auto records = ReminderKeeper::Parse(value.data(), value.size());
    // The list is capped at twenty and the first ones stay, so the last code is P119.
    ASSERT_EQ(records.size(), 20u);
    EXPECT_EQ(records.back().ProductCode(), "P119");
}

TEST(ScheduleDamageTest, RandomBytesNeverCrashOrKeepMoreThanTheRules)
{
    // The fixed seed lets a failing round, printed with the assertion, be run again with the same
    // input.
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 2000);
    std::uniform_int_distribution<int> prefix(0, 4);
    for (int round = 0; round < 3000; ++round) {
        int valid = prefix(random);
        Bytes value = Records(valid);
        Bytes noise(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : noise)
            b = static_cast<std::uint8_t>(byte(random));
        // Now and then the noise starts like a record, so the later checks are reached too.
        if (round % 3 == 0 && noise.size() >= 8) {
            // These four bytes are 220 as a little-endian size, which random noise would hardly
            // ever produce.
            noise[0] = 220;
            noise[1] = noise[2] = noise[3] = 0;
            noise[4] = 'R';
            noise[5] = 'M';
        }
        value.insert(value.end(), noise.begin(), noise.end());

        auto records = ReminderKeeper::Parse(value.data(), value.size());
        // Noise may happen to form a record, so the exact count is unknown. It lies between the
        // valid records put in front and the number of whole records that the bytes could hold.
        ASSERT_GE(records.size(), static_cast<std::size_t>(valid)) << round;
        ASSERT_LE(records.size(), value.size() / 220) << round;
        for (int i = 0; i < valid; ++i)
            ASSERT_EQ(records[i].ProductCode(), "P" + std::to_string(100 + i)) << round;
    }
}

TEST(ScheduleDamageTest, DamagedStoredValueIsCutAtTheNextSave)
{
    testsupport::TempEnv env;
    HandRecord bad;
    bad.size = 300;
    Bytes value = Concat({ Records(2), bad.Build(), Records(1) });
    // The value now has a wrong size field in its third record and a fourth record that is seven
    // bytes short. Reading ends at the third, and Save writes back just the two records that were
    // read.
    value.resize(value.size() - 7);
    StoreSchedules(value);

    ReminderKeeper keeper;
    EXPECT_EQ(keeper.Count(), 2);
    ASSERT_TRUE(keeper.Save());
    EXPECT_EQ(StoredSchedules(), Records(2));
}

TEST(ScheduleDamageTest, TextInPlaceOfBytesReadsAsWhatItHolds)
{
    testsupport::TempEnv env;
    QSettings settings = SharedSettings();
    settings.setValue("RegReminders/Schedules", QStringLiteral("not a list of reminders"));
    // Written out now, so that the keeper finds the text in the store. Its 23 characters are far
    // short of one record, which leaves the list empty.
    settings.sync();

    ReminderKeeper keeper;
    EXPECT_EQ(keeper.Count(), 0);
}

} // namespace
