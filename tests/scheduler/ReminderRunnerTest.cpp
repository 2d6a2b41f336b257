/*
 * Runs the scheduler inside the test process and checks which reminders it shows, which programs
 * it starts and what it leaves stored. A test writes records with Store, sets the buttons to be
 * pressed, runs a SchedulerProgram and then compares Shown, m_started and Stored. Button 1 starts
 * the product's command and drops the reminder; 2 and 0 postpone it. The last test drives a
 * ReminderRunner directly, to see two checks with the clock moved in between.
 */
#include "scheduler/ReminderRunner.h"

#include "scheduler/SchedulerFixture.h"
#include "scheduler/SchedulerProgram.h"

#include "reminders/RegStatusWriter.h"
#include "support/TestTime.h"

namespace {

using namespace schedulertest;
using Strings = std::vector<std::string>;

class ReminderRunnerTest : public SchedulerFixture {
protected:
    // The beeper counts into this fixture, so the program must not outlive the test. The count
    // goes on across programs, and a test that runs several has to reset it.
    SchedulerProgram Program()
    {
        SchedulerProgram program(SchedulerProgram::Edition::International);
        program.SetBeeper([this] { ++m_beeps; });
        return program;
    }

    int m_beeps = 0;
};

TEST_F(ReminderRunnerTest, NothingDueEndsWithoutAWord)
{
    // A reminder is due once its time has passed: one set for this very second is not, and a due
    // time of 0 means none at all.
    Store({ Reminder("LATE", "Not yet", kNow + 60), Reminder("NONE", "No due time", 0),
        Reminder("EXAC", "Due this second", kNow) });
    remindertest::Bytes before = remindertest::StoredSchedules();

    SchedulerProgram program = Program();
    EXPECT_EQ(program.Run(), 0);

    EXPECT_EQ(program.Prompts(), 0);
    EXPECT_EQ(program.Passes(), 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(m_started.empty());
    EXPECT_EQ(m_beeps, 0);
    // With nothing due the stored bytes must stay exactly as they were.
    EXPECT_EQ(remindertest::StoredSchedules(), before);
}

TEST_F(ReminderRunnerTest, TheAnswerDecidesTheReminder)
{
    struct Case {
        int button;
        bool started;
        bool kept;
    };
    // Starting the program and keeping the reminder exclude each other. A failed dialog counts as
    // a postponement, so the reminder is not lost.
    const Case cases[] = {
        { 1, true, false }, // Register Now
        { 2, false, true }, // Remind Me Later
        { 0, false, true }, // Escape, or a dialog that failed
    };
    for (const Case& c : cases) {
        // A new folder and cleared lists make a row independent; Reset also forgets the texts
        // shown for the row before.
        testsupport::TempEnv env;
        m_started.clear();
        m_reminderAnswers.Reset(c.button);
        Store({ Reminder("BRV1", "Brevant", kNow - 1) });

        EXPECT_EQ(Program().Run(), 0);

        EXPECT_EQ(Shown(), Strings { "Brevant" }) << c.button;
        ASSERT_EQ(m_started.size(), c.started ? 1u : 0u) << c.button;
        if (c.started) {
            EXPECT_EQ(m_started[0].first, "/opt/brevant/brevant");
            EXPECT_TRUE(m_started[0].second.isEmpty());
        }
        std::vector<ReminderRecord> stored = Stored();
        ASSERT_EQ(stored.size(), c.kept ? 1u : 0u) << c.button;
        if (c.kept) {
            // The new due time runs from now, not from the old due time of kNow - 1.
            EXPECT_EQ(stored[0].Due(), kNow + 20160 * 60) << c.button;
            EXPECT_EQ(stored[0].Postponed(), 1u) << c.button;
            EXPECT_EQ(stored[0].DueText(), ReminderRecord::FormatDueText(stored[0].Due()));
        }
    }
}

TEST_F(ReminderRunnerTest, TwoProductsGiveTwoPromptsInStoredOrder)
{
    // BBBB has been due for longer, yet AAAA comes first, because the stored order decides. The
    // first queued answer postpones AAAA and the second starts and drops BBBB.
    Store({ Reminder("AAAA", "First product", kNow - 5),
        Reminder("BBBB", "Second product", kNow - 99) });
    m_reminderAnswers.Queue(2);
    m_reminderAnswers.Queue(1);

    SchedulerProgram program = Program();
    EXPECT_EQ(program.Run(), 0);

    EXPECT_EQ(program.Prompts(), 2);
    EXPECT_EQ(Shown(), (Strings { "First product", "Second product" }));
    ASSERT_EQ(m_started.size(), 1u);
    std::vector<ReminderRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ProductCode(), "AAAA");
    EXPECT_EQ(stored[0].Postponed(), 1u);
}

// A copy registered since its reminder was stored is not asked about again; a short code is
// stored blank-padded in the reminder but bare in the status. An "E" may be a file still to
// be sent, so its reminder stays and is asked about.
TEST_F(ReminderRunnerTest, ARegisteredProductIsNotAskedAboutAndLosesItsReminder)
{
    Store({ Reminder("MODM", "By modem", kNow - 5), Reminder("FAIL", "Failed once", kNow - 5),
        Reminder("AB", "By e-mail", kNow - 5), Reminder("PRNT", "Printed", kNow - 5),
        Reminder("LATR", "Later", kNow - 5), Reminder("INET", "Over the internet", kNow - 5) });
    const std::pair<const char*, char> statuses[] = { { "MODM", 'M' }, { "FAIL", 'F' },
        { "AB", 'E' }, { "PRNT", 'B' }, { "LATR", 'L' }, { "INET", 'I' } };
    for (const auto& [code, status] : statuses)
        ASSERT_TRUE(RegStatusWriter(code).WriteStatus(status));
    m_reminderAnswers.Queue(2);
    m_reminderAnswers.Queue(2);
    m_reminderAnswers.Queue(2);

    SchedulerProgram program = Program();
    EXPECT_EQ(program.Run(), 0);

    EXPECT_EQ(Shown(), (Strings { "Failed once", "By e-mail", "Later" }));
    Strings kept;
    for (const ReminderRecord& record : Stored())
        kept.push_back(record.ProductCode());
    // The code comes back four characters long, padded with zero bytes. The explicit length is
    // needed because a string built from the bare literal would end at "AB".
    EXPECT_EQ(kept, (Strings { "FAIL", std::string("AB\0\0", 4), "LATR" }));
}

TEST_F(ReminderRunnerTest, TwoRemindersOfOneProductGiveOnePrompt)
{
    Store({ Reminder("AAAA", "Twice", kNow - 5), Reminder("AAAA", "Twice", kNow - 9) });

    SchedulerProgram program = Program();
    EXPECT_EQ(program.Run(), 0);

    // One answer settles both records: each is postponed once, so neither can bring up a second
    // prompt for the product.
    EXPECT_EQ(program.Prompts(), 1);
    std::vector<ReminderRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Postponed(), 1u);
    EXPECT_EQ(stored[1].Postponed(), 1u);
}

TEST_F(ReminderRunnerTest, ACommandThatIsNoFullPathIsNotStarted)
{
    remindertest::HandRecord relative = Reminder("AAAA", "Relative", kNow - 5);
    // Register Now still drops the reminder although a bare name is not started, so the user is
    // not asked again about a command that cannot run.
    relative.command = "brevant";
    Store({ relative });
    m_reminderAnswers.Reset(1);

    EXPECT_EQ(Program().Run(), 0);

    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(ReminderRunnerTest, TestValuesDriveThePasses)
{
    struct Case {
        const char* testValues;
        int passes;
        int beeps;
        Strings shown;
    };
    // When the values are set, the second number gives the passes; "12" is not set and leaves a
    // single pass. With more than one pass there is a beep for each and a closing message, so "0
    // 2" gives two beeps while "0 1" gives none.
    const Case cases[] = {
        { "1 3", 3, 3, { "Reminder Scheduler is quitting" } },
        { "1 3 5", 3, 3, { "Reminder Scheduler is quitting" } },
        { "0 1", 1, 0, {} },
        { "12", 1, 0, {} },
        { "0 2", 2, 2, { "Reminder Scheduler is quitting" } },
    };
    // A minute's pause lasts a few milliseconds here.
    m_pauses.SetFactor(0.0001);
    for (const Case& c : cases) {
        // No reminders are stored in this folder, so the closing message is the one text that can
        // appear.
        testsupport::TempEnv env;
        m_reminderAnswers.Reset(2);
        m_beeps = 0;
        remindertest::StoreTestValues(c.testValues);

        SchedulerProgram program = Program();
        EXPECT_EQ(program.Run(), 0);

        EXPECT_EQ(program.Passes(), c.passes) << c.testValues;
        EXPECT_EQ(m_beeps, c.beeps) << c.testValues;
        EXPECT_EQ(Shown(), c.shown) << c.testValues;
    }
}

TEST_F(ReminderRunnerTest, EachCheckReadsTheRemindersAfresh)
{
    // With no interval a postponed reminder is due again a moment later: each check asks.
    remindertest::HandRecord quick = Reminder("AAAA", "Quick", kNow - 1);
    // Postponing adds 0 seconds, so the first check leaves the due time at kNow.
    quick.interval = 0;
    Store({ quick });
    remindertest::StoreTestValues("1 3");
    int prompts = 0;
    ReminderRunner runner(
        [&](const ReminderRecord&) {
            ++prompts;
            return ReminderRunner::Answer::RemindLater;
        },
        {});

    EXPECT_EQ(runner.Check(), 1);
    EXPECT_EQ(runner.TestValuesText(), "1 3");
    // A time equal to the present is not yet due, so the clock has to move on before the second
    // check can ask again.
    m_clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(kNow + 10)));
    EXPECT_EQ(runner.Check(), 1);

    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(Stored()[0].Postponed(), 2u);
}

} // namespace
