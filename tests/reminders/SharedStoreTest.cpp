/*
 * Checks that several processes can change one reminder store without losing each other's work.
 * The test process uses ReminderKeeper directly and starts the peer program for the other side,
 * with both working on the settings inside the test's TempEnv. The concurrent tests start their
 * peers first and then create a file that the peers wait for, so that the changes overlap. At the
 * end a new keeper reads the store, and its counts and texts show whether a change was
 * overwritten.
 */
#include "reminders/ReminderKeeper.h"

#include "platform/Profile.h"
#include "reminders/ReminderBytes.h"
#include "support/TempEnv.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace remindertest;

// Runs the peer program to its end; its standard output.
QString RunPeer(const QStringList& args, int* exitCode = nullptr)
{
    QProcess peer;
    peer.start(QStringLiteral(BREVANT_REMINDER_PEER), args);
    // The wait is bounded, so a peer stuck on the store fails the test rather than hanging it.
    EXPECT_TRUE(peer.waitForFinished(120000));
    if (exitCode)
        *exitCode = peer.exitCode();
    return QString::fromLatin1(peer.readAllStandardOutput());
}

// Indexes the records by their blank-padded code. The pointers lead into the keeper, so it must
// outlive the map and stay unchanged meanwhile. Of two records with one code, the later wins.
std::map<std::string, const ReminderRecord*> ByCode(const ReminderKeeper& keeper)
{
    std::map<std::string, const ReminderRecord*> out;
    for (int i = 0; i < keeper.Count(); ++i)
        out[keeper.Record(i).ProductCode()] = &keeper.Record(i);
    return out;
}

TEST(SharedStoreTest, AReminderAddedByOneProcessIsSeenByTheOther)
{
    testsupport::TempEnv env;
    int exitCode = -1;
    RunPeer({ "add", "PE", "1", "1" }, &exitCode);
    ASSERT_EQ(exitCode, 0);
    {
        ReminderKeeper keeper;
        ASSERT_EQ(keeper.Count(), 1);
        EXPECT_EQ(keeper.Record(0).ProductCode(), "PE0 ");
        EXPECT_TRUE(keeper.AddReminder("HERE", "from the test", "/bin/true", 30));
    }
    // The keeper above is gone by now, so the peer reads what was stored. PE0 is followed by two
    // blanks: one pads the code to four characters, the other separates the columns.
    EXPECT_EQ(RunPeer({ "list" }), "PE0  0 round 0\nHERE 0 from the test\n");
}

TEST(SharedStoreTest, ProcessesChangingTheListTogetherLoseNothing)
{
    testsupport::TempEnv env;
    {
        ReminderKeeper keeper;
        ASSERT_TRUE(keeper.AddReminder("PPPP", "postponed", "/bin/true", 30));
        ASSERT_TRUE(keeper.AddReminder("QQQQ", "postponed", "/bin/true", 30));
    }
    constexpr int kRounds = 40;
    constexpr int kCodes = 5;
    // Each postponing peer makes as many changes as an adding peer, 40 * 5 = 200, to keep them all
    // busy for a similar stretch.
    constexpr int kPostpones = kRounds * kCodes;
    QString go = env.root() + "/go";
    const std::vector<QStringList> jobs = {
        { "--go", go, "add", "A", QString::number(kCodes), QString::number(kRounds) },
        { "--go", go, "add", "B", QString::number(kCodes), QString::number(kRounds) },
        { "--go", go, "postpone", "PPPP", QString::number(kPostpones) },
        { "--go", go, "postpone", "QQQQ", QString::number(kPostpones) },
    };
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const QStringList& args : jobs) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QStringLiteral(BREVANT_REMINDER_PEER), args);
        ASSERT_TRUE(peers.back()->waitForStarted());
    }
    // Creating the file releases the waiting peers. It comes after the loop that starts them,
    // since otherwise the first could be done before the last began.
    QFile(go).open(QIODevice::WriteOnly);
    for (auto& peer : peers) {
        ASSERT_TRUE(peer->waitForFinished(300000));
        EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    }

    ReminderKeeper keeper;
    auto records = ByCode(keeper);
    // Two postponed reminders and five codes from each adding peer make 12, below the limit of
    // twenty. Adding a code again replaces its reminder, so forty rounds do not lengthen the list.
    ASSERT_EQ(keeper.Count(), 2 + 2 * kCodes);
    for (const char* prefix : { "A", "B" }) {
        for (int i = 0; i < kCodes; ++i) {
            std::string code = prefix + std::to_string(i) + "  ";
            // Checked before the lookups below, because indexing the map with a missing code would
            // insert a null pointer.
            ASSERT_TRUE(records.count(code)) << code;
            EXPECT_EQ(records[code]->Text(), "round " + std::to_string(kRounds - 1)) << code;
        }
    }
    EXPECT_EQ(records["PPPP"]->Postponed(), std::uint32_t(kPostpones));
    EXPECT_EQ(records["QQQQ"]->Postponed(), std::uint32_t(kPostpones));
}

// A file system whose times do not move within its resolution: another process's
// postponement leaves the file's size and time as this process last saw them.
TEST(SharedStoreTest, APostponementThatLeavesSizeAndTimeAloneIsStillSeen)
{
    testsupport::TempEnv env;
    const QString settings = platform::Profile::FilePath();
    for (int attempt = 0; attempt < 20; ++attempt) {
        {
            // Postponed once already: a count of 0 is stored shorter than 1, 2 or 3.
            ReminderKeeper keeper;
            ASSERT_TRUE(keeper.AddReminder("PPPP", "postponed", "/bin/true", 30));
            ASSERT_TRUE(keeper.RescheduleByCode("PPPP", 0));
            ASSERT_TRUE(keeper.Save());
        }
        // Opened before the peer runs, so this keeper has read a count of 1 and knows nothing of
        // the peer's change.
        ReminderKeeper keeper;
        const QFileInfo before(settings);
        const QDateTime seen = before.lastModified();
        int exitCode = -1;
        RunPeer({ "postpone", "PPPP", "1" }, &exitCode);
        ASSERT_EQ(exitCode, 0);
        // The stored times vary with the clock, and with them the escaped text's length.
        if (QFileInfo(settings).size() != before.size())
            continue;
        {
            QFile file(settings);
            // Setting the time needs an open file, and ReadWrite opens it without emptying it.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(seen, QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(keeper.RescheduleByCode("PPPP", 0));
        ASSERT_TRUE(keeper.Save());
        ReminderKeeper after;
        ASSERT_EQ(after.Count(), 1);
        // One postponement came from the setup, one from the peer and one from this keeper. Had
        // the keeper worked from what it read at first, the count would be 2.
        EXPECT_EQ(after.Record(0).Postponed(), 3u);
        return;
    }
    GTEST_SKIP() << "no postponement kept the settings file's size";
}

// A postponement does not change the file's size, and a write within the file system's
// timestamp resolution leaves its time alone too: every process must still see the others'.
TEST(SharedStoreTest, EightProcessesPostponingOneReminderLoseNone)
{
    testsupport::TempEnv env;
    {
        ReminderKeeper keeper;
        ASSERT_TRUE(keeper.AddReminder("PPPP", "postponed", "/bin/true", 30));
    }
    constexpr int kProcesses = 8;
    constexpr int kRounds = 100;
    QString go = env.root() + "/go";
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < kProcesses; ++i) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(QStringLiteral(BREVANT_REMINDER_PEER),
            { "--go", go, "postpone", "PPPP", QString::number(kRounds) });
        ASSERT_TRUE(peers.back()->waitForStarted());
    }
    QFile(go).open(QIODevice::WriteOnly);
    for (auto& peer : peers) {
        ASSERT_TRUE(peer->waitForFinished(300000));
        EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    }

    ReminderKeeper keeper;
    ASSERT_EQ(keeper.Count(), 1);
    // Each of the 8 * 100 postponements adds one to the stored count, so a single lost update
    // leaves it below 800.
    EXPECT_EQ(keeper.Record(0).Postponed(), std::uint32_t(kProcesses * kRounds));
}

} // namespace
