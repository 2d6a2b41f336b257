/*
 * Starts the built scheduler as a separate process and judges it from outside, by exit code,
 * output, loaded libraries and the files it leaves. Tests prepare the settings in a TempEnv, call
 * Run or RunScheduler, and read the same settings back afterwards. The held clock and the answer
 * hooks of SchedulerFixture cannot reach into another process, so due times are taken from
 * RealNow. A private temporary folder shows whether a run has left something behind.
 */
#include "scheduler/SchedulerFixture.h"

#include "platform/Resources.h"
#include "reminders/CancelRegMgr.h"
#include "support/Processes.h"
#include "support/TestPersons.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace {

using namespace schedulertest;

// A program every system has, standing for a wizard that is still installed.
constexpr const char* kSomeProgram = "/bin/sh";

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

    // The folder has to exist before a child is pointed at it, and it starts empty so that the
    // later checks for leftovers mean something.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(TempDir())); }

    QString TempDir() const { return m_env.root() + "/tmp"; }

    Outcome RunScheduler(bool traceLibraries = false)
    {
        return Run(QStringLiteral(BREVANT_SCHEDULER_PROGRAM), traceLibraries);
    }

    static QProcessEnvironment Environment(const QString& temp)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temp);
        // Lets Qt create windows without a display, so the tests also run on a machine with no
        // desktop.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    Outcome Run(const QString& program, bool traceLibraries)
    {
        QProcessEnvironment environment = Environment(TempDir());
        // Makes the dynamic loader write its library searches to standard error. A traced run
        // therefore has output there, and silence can be checked only in an untraced one.
        if (traceLibraries)
            environment.insert("LD_DEBUG", "libs");
        QProcess scheduler;
        scheduler.setProcessEnvironment(environment);
        scheduler.start(program, {});
        // An ASSERT cannot be used in a function that returns a value, so a timeout is recorded as
        // a failure and the function goes on.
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
    // An hour ahead leaves ample room, so the reminder cannot fall due while the two runs are
    // under way.
    later.due = static_cast<std::uint32_t>(RealNow() + 3600);
    // The command must exist, because the scheduler drops reminders whose program is gone and the
    // store would then change.
    later.command = kSomeProgram;
    remindertest::HandRecord never;
    never.code = "NONE";
    never.due = 0;
    never.command = kSomeProgram;
    remindertest::StoreSchedules(remindertest::Concat({ later.Build(), never.Build() }));
    remindertest::Bytes before = remindertest::StoredSchedules();
    QString settingsFile = remindertest::SharedSettings().fileName();
    // Taken before the runs, to show that the file is not even rewritten with equal bytes.
    QDateTime written = QFileInfo(settingsFile).lastModified();

    Outcome quiet = RunScheduler();
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.out.isEmpty());
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();

    Outcome traced = RunScheduler(true);
    EXPECT_EQ(traced.exitCode, 0);
    // Finding the core library proves that the trace works; without this the two checks for
    // missing libraries could pass on an empty trace.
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
    // Looking for reminders must not create the settings file.
    EXPECT_FALSE(QFileInfo::exists(remindertest::SharedSettings().fileName()));
}

TEST_F(SchedulerProcessTest, TestValuesHandTheRunToTheInterfaceProgram)
{
    // One pass with nothing due: the interface program runs and ends, and its temporary
    // copy goes with it.
    remindertest::StoreTestValues("0 1");

    Outcome traced = RunScheduler(true);
    EXPECT_EQ(traced.exitCode, 0);
    // The library that a quiet run must not load appears here, which shows that the interface
    // program was really started.
    EXPECT_TRUE(traced.err.contains("libQt6Widgets"));
    EXPECT_TRUE(QDir(TempDir()).isEmpty());
}

TEST_F(SchedulerProcessTest, TheSchedulerTheWizardInstallsRunsFromWhereItLies)
{
    // Remind Me in Two Weeks, as the wizard answers it, writes this edition's scheduler.
    m_cancelAnswer.Set(CancelRegMgr::Choice::RemindLater);
    // Goes through the wizard's own dialog, so the installation under test is the one a user would
    // get.
    RunCancelDialog(2100, "BRV1", "Brevant", 20160, 0, true);
    m_cancelAnswer.Set(std::nullopt);
    QString installed = m_env.dataHome() + "/Verimont/Brevant Scheduler";
    QFile program(installed);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    // The installed file must equal the built-in program byte for byte, and its owner must be able
    // to execute it.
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
    // The reminder window's program lies beside the scheduler, never in the temporary folder.
    EXPECT_TRUE(QDir(TempDir()).isEmpty());
    EXPECT_TRUE(QFileInfo(installed + "-ui").isExecutable());
}

// Copies a program to stand for an installed wizard that can later be removed.
QString PlaceWizard(const QString& path)
{
    // QFile::copy refuses to overwrite, so an older file has to go first. The result is ignored
    // because there may be none.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(kSomeProgram, path));
    return path;
}

TEST_F(SchedulerProcessTest, ARemovedWizardTakesItsRemindersAndAtLastTheSchedulerAlong)
{
    m_cancelAnswer.Set(CancelRegMgr::Choice::RemindLater);
    RunCancelDialog(2100, "BRV1", "Brevant", 20160, 0, true);
    m_cancelAnswer.Set(std::nullopt);
    const QString installed = m_env.dataHome() + "/Verimont/Brevant Scheduler";
    const QString entry = m_env.configHome() + "/autostart/brevant-scheduler.desktop";
    ASSERT_TRUE(QFileInfo::exists(installed));
    ASSERT_TRUE(QFileInfo::exists(entry));
    // Two wizards' reminders, neither due.
    const QString wizard = PlaceWizard(m_env.root() + "/brevant");
    const QString other = PlaceWizard(m_env.root() + "/other-wizard");
    {
        ReminderKeeper keeper;
        // Takes the place of the reminder the dialog stored for BRV1, so that its command is a
        // file this test can delete.
        ASSERT_TRUE(keeper.AddReminder("BRV1", "Brevant", wizard.toStdString(), 20160));
        ASSERT_TRUE(keeper.AddReminder("OTHR", "Other", other.toStdString(), 20160));
    }
    // Leaves a copy of the reminder window's program beside it.
    remindertest::StoreTestValues("0 1");
    ASSERT_EQ(Run(installed, false).exitCode, 0);
    remindertest::StoreTestValues("");
    ASSERT_TRUE(QFileInfo::exists(installed + "-ui"));

    auto codes = [] {
        std::vector<std::string> found;
        // A new keeper on each call reads what the last scheduler run left in the file.
        ReminderKeeper keeper;
        while (const ReminderRecord* record = keeper.NextActive())
            found.push_back(record->ProductCode());
        return found;
    };
    struct Step {
        const char* removed;
        std::vector<std::string> left;
        bool schedulerStays;
    };
    // The removals add up from row to row. The first row is the control: with both programs
    // present nothing may vanish. Once the last reminder goes, the scheduler, its window program
    // and its autostart entry must go as well.
    const Step steps[] = {
        { nullptr, { "BRV1", "OTHR" }, true },
        { "brevant", { "OTHR" }, true },
        { "other-wizard", {}, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.removed ? step.removed : "nothing removed");
        if (step.removed != nullptr) {
            ASSERT_TRUE(QFile::remove(m_env.root() + "/" + step.removed));
        }
        Outcome outcome = Run(installed, false);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(codes(), step.left);
        EXPECT_EQ(QFileInfo::exists(installed), step.schedulerStays);
        EXPECT_EQ(QFileInfo::exists(installed + "-ui"), step.schedulerStays);
        EXPECT_EQ(QFileInfo::exists(entry), step.schedulerStays);
    }

    // A scheduler that is not the installed copy drops such reminders, and stays itself.
    {
        ReminderKeeper keeper;
        // Two weeks from being due, so the reminder is dropped for its missing program and not
        // because it was shown.
        ASSERT_TRUE(keeper.AddReminder("GONE", "Gone", "/nonexistent/brevant", 20160));
    }
    EXPECT_EQ(RunScheduler().exitCode, 0);
    EXPECT_TRUE(codes().empty());
    EXPECT_TRUE(QFileInfo::exists(BREVANT_SCHEDULER_PROGRAM));
}

// The process of the given parent, once it has one.
qint64 ChildOf(qint64 parent)
{
    for (const testsupport::ProcessInfo& process : testsupport::LiveProcesses()) {
        if (process.parent == parent)
            return process.pid;
    }
    // No child has the process id 0, so the caller can use it for "not started yet".
    return 0;
}

TEST_F(SchedulerProcessTest, TheReminderWindowEndsWithTheScheduler)
{
    remindertest::HandRecord due;
    due.code = "DUE1";
    due.due = static_cast<std::uint32_t>(RealNow() - 60);
    due.command = kSomeProgram;
    remindertest::StoreSchedules(due.Build());

    // Started by hand instead of through Run, which waits for the end; this scheduler stays up
    // while its window is open.
    QProcess scheduler;
    scheduler.setProcessEnvironment(Environment(TempDir()));
    scheduler.start(BREVANT_SCHEDULER_PROGRAM, {});
    ASSERT_TRUE(scheduler.waitForStarted());
    qint64 window = 0;
    // Looks every 50 milliseconds, 600 times at most, which allows about 30 seconds for the window
    // to start.
    for (int i = 0; i < 600 && window == 0; ++i) {
        QThread::msleep(50);
        window = ChildOf(scheduler.processId());
    }
    ASSERT_NE(window, 0) << "the reminder window did not start";
    // The scheduler is ended by force and cannot close the window or tidy up itself. The window's
    // id was fetched beforehand, since the parent can no longer be looked up afterwards.
    scheduler.kill();
    ASSERT_TRUE(scheduler.waitForFinished(60000));
    bool ended = false;
    // The window gets the same 30 seconds to end, and the loop stops as soon as it has.
    for (int i = 0; i < 600 && !ended; ++i) {
        ended = !testsupport::Lives(window);
        if (!ended)
            QThread::msleep(50);
    }
    EXPECT_TRUE(ended) << "the reminder window outlived its scheduler";
    EXPECT_TRUE(QDir(TempDir()).isEmpty());
}

} // namespace
