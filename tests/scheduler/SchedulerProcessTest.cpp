#include "scheduler/SchedulerFixture.h"

#include "platform/Resources.h"
#include "reminders/CancelRegMgr.h"
#include "support/TestPersons.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using namespace schedulertest;

// The scheduler as the login starts it: a process of its own, on the real clock, sharing
// this test's settings file.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class SchedulerProcessTest : public testing::Test {
protected:
    testsupport::CancelAnswer m_cancelAnswer;

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(TempDir())); }

    QString TempDir() const { return m_env.root() + "/tmp"; }

    Outcome RunScheduler(bool traceLibraries = false)
    {
        return Run(QStringLiteral(BREVANT_SCHEDULER_PROGRAM), traceLibraries);
    }

    Outcome Run(const QString& program, bool traceLibraries)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", TempDir());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (traceLibraries)
            environment.insert("LD_DEBUG", "libs");
        QProcess scheduler;
        scheduler.setProcessEnvironment(environment);
        scheduler.start(program, {});
        EXPECT_TRUE(scheduler.waitForFinished(60000));
        return { scheduler.exitCode(), scheduler.readAllStandardOutput(),
            scheduler.readAllStandardError() };
    }

    static std::int64_t RealNow()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    testsupport::TempEnv m_env;
};

TEST_F(SchedulerProcessTest, NothingDueEndsSilentlyWithoutTheInterface)
{
    remindertest::HandRecord later;
    later.code = "LATE";
    later.due = static_cast<std::uint32_t>(RealNow() + 3600);
    remindertest::HandRecord never;
    never.code = "NONE";
    never.due = 0;
    remindertest::StoreSchedules(remindertest::Concat({ later.Build(), never.Build() }));
    remindertest::Bytes before = remindertest::StoredSchedules();
    QString settingsFile = remindertest::SharedSettings().fileName();
    QDateTime written = QFileInfo(settingsFile).lastModified();

    Outcome quiet = RunScheduler();
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.out.isEmpty());
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();

    Outcome traced = RunScheduler(true);
    EXPECT_EQ(traced.exitCode, 0);
    EXPECT_TRUE(traced.err.contains("libQt6Core")) << "the trace shows the libraries loaded";
    EXPECT_FALSE(traced.err.contains("libQt6Gui"));
    EXPECT_FALSE(traced.err.contains("libQt6Widgets"));

    EXPECT_EQ(remindertest::StoredSchedules(), before);
    EXPECT_EQ(QFileInfo(settingsFile).lastModified(), written);
    EXPECT_TRUE(QDir(TempDir()).isEmpty());
}

TEST_F(SchedulerProcessTest, NoStoreAtAllIsNothingDue)
{
    Outcome outcome = RunScheduler();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(remindertest::SharedSettings().fileName()));
}

TEST_F(SchedulerProcessTest, TestValuesHandTheRunToTheInterfaceProgram)
{
    // One pass with nothing due: the interface program runs and ends, and its temporary
    // copy goes with it.
    remindertest::StoreTestValues("0 1");

    Outcome traced = RunScheduler(true);
    EXPECT_EQ(traced.exitCode, 0);
    EXPECT_TRUE(traced.err.contains("libQt6Widgets"));
    EXPECT_TRUE(QDir(TempDir()).isEmpty());
}

TEST_F(SchedulerProcessTest, TheSchedulerTheWizardInstallsRunsFromWhereItLies)
{
    // Remind Me in Two Weeks, as the wizard answers it, writes this edition's scheduler.
    m_cancelAnswer.Set(CancelRegMgr::Choice::RemindLater);
    RunCancelDialog(2100, "BRV1", "Brevant", 20160, 0, true);
    m_cancelAnswer.Set(std::nullopt);
    QString installed = m_env.dataHome() + "/Verimont/Brevant Scheduler";
    QFile program(installed);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), *platform::Resources::Program("SCHEDULER"));
    EXPECT_TRUE(program.permissions() & QFileDevice::ExeOwner);

    // The reminder is two weeks away: nothing to show.
    Outcome quiet = Run(installed, true);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(quiet.err.contains("libQt6Widgets"));

    remindertest::StoreTestValues("0 1");
    Outcome handed = Run(installed, true);
    EXPECT_EQ(handed.exitCode, 0);
    EXPECT_TRUE(handed.err.contains("libQt6Widgets"));
    EXPECT_TRUE(QDir(TempDir()).isEmpty());
}

} // namespace
