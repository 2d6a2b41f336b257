/*
 * Checks how ReminderKeeper stores, replaces, postpones and voids reminders by comparing what ends
 * up in the settings file with what was asked for. The fixture holds the clock at kNow and gives a
 * test its own TempEnv; the test changes reminders through one or more keepers and reads the bytes
 * back with StoredCodes or StoredRecord. The inner blocks matter: a keeper with unsaved changes
 * saves when it is destroyed, so the closing brace makes its work visible to the next keeper. The
 * last test covers TestValues, the parser of the text that can override a reminder's interval.
 */
#include "reminders/ReminderKeeper.h"

#include "platform/Clock.h"
#include "platform/Profile.h"
#include "reminders/ReminderBytes.h"
#include "reminders/TestValues.h"
#include "support/FastClock.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QElapsedTimer>
#include <QLockFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace remindertest;

constexpr std::int64_t kNow = 1700000000;

class ReminderKeeperTest : public testing::Test {
protected:
    // SetUp fixes the time and TearDown releases it, so due times can be compared to the exact
    // second.
    testsupport::HeldClock m_clock;

    void SetUp() override
    {
        m_clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
    }
    void TearDown() override { m_clock.SetNow(std::nullopt); }

    static std::vector<std::string> StoredCodes()
    {
        Bytes bytes = StoredSchedules();
        std::vector<std::string> codes;
        for (const ReminderRecord& record : ReminderKeeper::Parse(bytes.data(), bytes.size()))
            codes.push_back(record.ProductCode() + ":" + record.Text());
        return codes;
    }

    // Gives a copy of the first stored record with this code, since the parsed list dies on
    // return. An empty result means that no record has the code.
    static std::optional<ReminderRecord> StoredRecord(const char* code)
    {
        Bytes bytes = StoredSchedules();
        for (const ReminderRecord& record : ReminderKeeper::Parse(bytes.data(), bytes.size()))
            if (record.HasCode(code))
                return record;
        return std::nullopt;
    }

    testsupport::TempEnv m_env;
};

TEST_F(ReminderKeeperTest, StoresAReminderInTheSettingsFile)
{
    ReminderKeeper keeper;
    // The keeper is still alive when the bytes are read below, so AddReminder must write to the
    // file by itself, without Save or the destructor.
    ASSERT_TRUE(keeper.AddReminder("BRV1", "Brevant", "/opt/brevant/brevant", 20160));

    Bytes stored = StoredSchedules();
    ASSERT_EQ(stored.size(), 220u);
    // Just the times are set here, so the defaults of HandRecord must match the code, text and
    // command passed above. The due time is 1700000000 + 20160 * 60 = 1701209600.
    HandRecord expected;
    expected.created = kNow;
    expected.interval = 20160 * 60;
    expected.due = kNow + 20160 * 60;
    expected.dueText = ReminderRecord::FormatDueText(expected.due);
    EXPECT_EQ(stored, expected.Build());
}

TEST_F(ReminderKeeperTest, ReplacesTheProductsReminderInPlace)
{
    ReminderKeeper keeper;
    EXPECT_TRUE(keeper.AddReminder("AAAA", "first", "/a", 10));
    EXPECT_TRUE(keeper.AddReminder("BBBB", "second", "/b", 10));
    EXPECT_TRUE(keeper.AddReminder("CCCC", "third", "/c", 10));

    // The middle product is the one replaced, so a keeper that removed the old record and appended
    // the new one would fail on the order.
    EXPECT_TRUE(keeper.AddReminder("BBBB", "again", "/b", 10));

    EXPECT_EQ(
        StoredCodes(), (std::vector<std::string> { "AAAA:first", "BBBB:again", "CCCC:third" }));
}

TEST_F(ReminderKeeperTest, DropsATwentyFirstProduct)
{
    ReminderKeeper keeper;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(keeper.AddReminder("P" + std::to_string(100 + i), "p", "/p", 10));

    // The list is full at twenty, P100 to P119. A new code is refused with false, while P105 still
    // succeeds because it reuses its own slot, index 5.
    EXPECT_FALSE(keeper.AddReminder("NEW1", "new", "/n", 10));
    EXPECT_TRUE(keeper.AddReminder("P105", "replaced", "/p", 10));

    std::vector<std::string> codes = StoredCodes();
    ASSERT_EQ(codes.size(), 20u);
    EXPECT_EQ(codes[5], "P105:replaced");
    EXPECT_FALSE(StoredRecord("NEW1"));
}

TEST_F(ReminderKeeperTest, VoidedRemindersDisappearAtSave)
{
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "a", "/a", 10));
        EXPECT_TRUE(keeper.AddReminder("BBBB", "b", "/b", 10));
        EXPECT_TRUE(keeper.AddReminder("CCCC", "c", "/c", 10));
    }
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.VoidByCode("BBBB"));
        // A code that matches nothing is reported as false and voids nothing.
        EXPECT_FALSE(keeper.VoidByCode("ZZZZ"));
        // The walk skips it at once, before any save.
        std::vector<std::string> walked;
        while (const ReminderRecord* record = keeper.NextActive())
            walked.push_back(record->ProductCode());
        EXPECT_EQ(walked, (std::vector<std::string> { "AAAA", "CCCC" }));
        // VoidByCode marks the change as pending but does not write it; the write comes when the
        // block ends.
        EXPECT_TRUE(keeper.IsDirty());
    }
    // The keeper's last act saved it.
    EXPECT_EQ(StoredCodes(), (std::vector<std::string> { "AAAA:a", "CCCC:c" }));
}

TEST_F(ReminderKeeperTest, EmptyListIsWrittenAsAnEmptyValue)
{
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "a", "/a", 10));
    }
    ReminderKeeper keeper;
    EXPECT_TRUE(keeper.VoidByCode("AAAA"));
    ASSERT_TRUE(keeper.Save());
    // Voiding the last reminder keeps the setting and empties its value, rather than removing the
    // setting.
    EXPECT_TRUE(HasStoredSchedules());
    EXPECT_TRUE(StoredSchedules().empty());
    EXPECT_FALSE(keeper.IsDirty());
}

TEST_F(ReminderKeeperTest, PostponesByTheStoredIntervalAndCounts)
{
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "a", "/a", 30));
    }
    m_clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(kNow + 5000)));
    {
        ReminderKeeper keeper;
        // With 0 as the second argument the interval stored in the record applies, here 30 minutes
        // or 1800 seconds. It is added to the current time and not to the old due time: kNow +
        // 5000 + 1800, where adding to the old one would give kNow + 3600.
        EXPECT_TRUE(keeper.RescheduleByCode("AAAA", 0));
    }
    auto record = StoredRecord("AAAA");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Due(), std::uint32_t(kNow + 5000 + 1800));
    EXPECT_EQ(record->Postponed(), 1u);
    EXPECT_EQ(record->DueText(), ReminderRecord::FormatDueText(record->Due()));
}

TEST_F(ReminderKeeperTest, SaveKeepsWhatAnotherWriterAddedMeanwhile)
{
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "a", "/a", 30));
    }
    // Created before the wizard stores NEW1, so the later save must apply its own change to the
    // list as it then stands in the file. Writing back an older list would lose NEW1.
    ReminderKeeper scheduler;
    {
        ReminderKeeper wizard;
        EXPECT_TRUE(wizard.AddReminder("NEW1", "added later", "/n", 30));
    }
    EXPECT_TRUE(scheduler.RescheduleByCode("AAAA", 0));
    ASSERT_TRUE(scheduler.Save());

    EXPECT_EQ(StoredCodes(), (std::vector<std::string> { "AAAA:a", "NEW1:added later" }));
    EXPECT_EQ(StoredRecord("AAAA")->Postponed(), 1u);
}

// The scheduler voids the reminder it put to the user; the wizard it started may meanwhile
// have stored a new one for the same product, which must survive the scheduler's save.
TEST_F(ReminderKeeperTest, AVoidSparesAReminderAddedSinceForTheSameProduct)
{
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "seen", "/a", 30));
        EXPECT_TRUE(keeper.AddReminder("BBBB", "other", "/b", 30));
    }
    ReminderKeeper scheduler;
    ASSERT_TRUE(scheduler.VoidByCode("AAAA"));
    ASSERT_TRUE(scheduler.VoidByCode("BBBB"));
    // Moving the clock gives the new AAAA reminder other times than the voided one. BBBB has no
    // successor and shows that the void itself still takes effect.
    m_clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(kNow + 600)));
    {
        ReminderKeeper wizard;
        ASSERT_TRUE(wizard.AddReminder("AAAA", "two weeks", "/a", 20160));
    }
    ASSERT_TRUE(scheduler.Save());

    EXPECT_EQ(StoredCodes(), (std::vector<std::string> { "AAAA:two weeks" }));
    EXPECT_EQ(StoredRecord("AAAA")->Due(), std::uint32_t(kNow + 600 + 20160 * 60));
}

// The wait for another process's lock runs on the program's clock, so it can be tested
// without waiting it out.
TEST_F(ReminderKeeperTest, GivesUpWhenTheLockStaysTakenPastTheWait)
{
    {
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "a", "/a", 30));
    }
    QLockFile held(platform::Profile::FilePath() + ".reminders.lock");
    // A timeout of 0 makes the attempt return at once. From here the keeper's own attempt to lock
    // the same path fails until held is unlocked.
    ASSERT_TRUE(held.tryLock(0));
    ReminderKeeper keeper;
    EXPECT_TRUE(keeper.RescheduleByCode("AAAA", 0));

    QElapsedTimer real;
    real.start();
    bool saved = false;
    {
        // The quick clock is limited to this block, so the second save below runs on the held
        // clock again.
        testsupport::FastClock fast(m_clock);
        saved = keeper.Save();
    }

    EXPECT_FALSE(saved);
    // A failed save keeps the change pending, so a later Save can store it. The count of 1 at the
    // end shows that the postponement was applied once, not once per attempt.
    EXPECT_TRUE(keeper.IsDirty());
    // Ten seconds of the program's clock, far less of the real one.
    EXPECT_LT(real.elapsed(), ReminderKeeper::kLockWaitMilliseconds / 2);
    held.unlock();
    EXPECT_TRUE(keeper.Save());
    EXPECT_EQ(StoredRecord("AAAA")->Postponed(), 1u);
}

TEST_F(ReminderKeeperTest, TestValuesSetTheInterval)
{
    struct Case {
        const char* testValues;
        std::int64_t minutes;
        std::uint32_t expectedInterval;
    };
    // The third number replaces the requested minutes when it is positive: "1 3 5" gives 5 * 60 =
    // 300 seconds. With fewer numbers, or a third one of zero or less, the request stands, so "0 0
    // -4" keeps 20160 * 60.
    const Case cases[] = {
        { "1 3 5", 20160, 5 * 60 },
        { "1 3", 20160, 20160 * 60 },
        { "0 0 30", 20160, 30 * 60 },
        { "0 0 0", 20160, 20160 * 60 },
        { "0 0 -4", 20160, 20160 * 60 },
        { "", 20160, 20160 * 60 },
        { "  7", 45, 45 * 60 },
    };
    for (const Case& c : cases) {
        // A settings folder of its own keeps one row's reminder and test values out of the next.
        testsupport::TempEnv env;
        // The empty row stores nothing, so it covers the case where no test values exist at all.
        if (*c.testValues)
            StoreTestValues(c.testValues);
        ReminderKeeper keeper;
        EXPECT_TRUE(keeper.AddReminder("AAAA", "a", "/a", c.minutes));
        auto record = StoredRecord("AAAA");
        ASSERT_TRUE(record) << c.testValues;
        EXPECT_EQ(record->Interval(), c.expectedInterval) << '"' << c.testValues << '"';
        EXPECT_EQ(record->Due(), kNow + c.expectedInterval) << '"' << c.testValues << '"';
    }
}

TEST_F(ReminderKeeperTest, ReadingStopsAtARecordOfAnotherKind)
{
    HandRecord first;
    first.code = "AAAA";
    HandRecord cancelled;
    cancelled.code = "BBBB";
    cancelled.kind = "VOID";
    HandRecord after;
    after.code = "CCCC";
    // The middle record has another kind, and parsing ends there instead of skipping it. CCCC is
    // an ordinary record, yet it is not read, which leaves a count of 1.
    StoreSchedules(Concat({ first.Build(), cancelled.Build(), after.Build() }));

    ReminderKeeper keeper;
    ASSERT_EQ(keeper.Count(), 1);
    EXPECT_EQ(keeper.Record(0).ProductCode(), "AAAA");
}

TEST(TestValuesTest, ReadsNumbersUpToTheFirstOtherText)
{
    struct Case {
        const char* text;
        bool set;
        int count;
        std::int64_t first;
    };
    // Being set and having numbers are separate: "12" yields a number but is not set, while "x 3
    // 5" is set and yields none. At most three numbers are kept, and a number too large for 64
    // bits ends the reading like any other text.
    const Case cases[] = {
        { "", false, 0, 0 },
        { "12", false, 1, 12 },
        { "1 3", true, 2, 1 },
        { "1 3 5", true, 3, 1 },
        { "1 3 5 9", true, 3, 1 },
        { "x 3 5", true, 0, 0 },
        { "4 y 5", true, 1, 4 },
        { "-2 +3 5", true, 3, -2 },
        { "99999999999999999999 1", true, 0, 0 },
    };
    for (const Case& c : cases) {
        TestValues values(c.text);
        EXPECT_EQ(values.IsSet(), c.set) << c.text;
        EXPECT_EQ(values.Count(), c.count) << c.text;
        // Without a number the first column is just a filler, so it is not compared.
        if (c.count > 0) {
            EXPECT_EQ(values.Number(0), c.first) << c.text;
        }
        // Asking for the position after the last number must give a result that tests as false.
        EXPECT_FALSE(values.Number(c.count)) << c.text;
    }
    // A leading plus sign is accepted as part of a number.
    EXPECT_EQ(TestValues("-2 +3 5").Number(1), 3);
}

} // namespace
