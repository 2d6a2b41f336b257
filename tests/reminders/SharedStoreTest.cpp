#include "reminders/ReminderKeeper.h"

#include "reminders/ReminderBytes.h"
#include "support/TempEnv.h"

#include <QFile>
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
    EXPECT_TRUE(peer.waitForFinished(120000));
    if (exitCode)
        *exitCode = peer.exitCode();
    return QString::fromLatin1(peer.readAllStandardOutput());
}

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
    QFile(go).open(QIODevice::WriteOnly);
    for (auto& peer : peers) {
        ASSERT_TRUE(peer->waitForFinished(300000));
        EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    }

    ReminderKeeper keeper;
    auto records = ByCode(keeper);
    ASSERT_EQ(keeper.Count(), 2 + 2 * kCodes);
    for (const char* prefix : { "A", "B" }) {
        for (int i = 0; i < kCodes; ++i) {
            std::string code = prefix + std::to_string(i) + "  ";
            ASSERT_TRUE(records.count(code)) << code;
            EXPECT_EQ(records[code]->Text(), "round " + std::to_string(kRounds - 1)) << code;
        }
    }
    EXPECT_EQ(records["PPPP"]->Postponed(), std::uint32_t(kPostpones));
    EXPECT_EQ(records["QQQQ"]->Postponed(), std::uint32_t(kPostpones));
}

} // namespace
