/*
 * Runs MailSystem against small shell scripts that stand in for sendmail, and checks which program
 * is chosen, what it receives, how its end becomes a Result and what is left running after a stop.
 * A test writes a script into the temporary folder, names it in MAIL/Sendmail or puts the folder
 * on PATH, and then calls MailSystem. Scripts leave files beside themselves as evidence of what
 * they were given or which processes they started. The tests that stop a running program also look
 * for survivors among the live processes.
 */
#include "platform/MailSystem.h"

#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "support/Processes.h"
#include "support/ScopedEnv.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

using platform::MailSystem;
using platform::Profile;
using Result = MailSystem::Result;

class MailSystemTest : public ::testing::Test {
protected:
    testsupport::HeldClock m_clock;

    void TearDown() override { m_clock.SetNow(std::nullopt); }

    // A sendmail stand-in: a shell script with the given body, made executable.
    QString WriteProgram(const QString& name, const QString& script, bool executable = true)
    {
        const QString path = QDir(m_env.root()).filePath(name);
        QFile file(path);
        // EXPECT is used because ASSERT cannot return from a function that has a result. Opening
        // for writing empties an older file, so a test may reuse one name for script after script.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return path;
    }

    // A stand-in that keeps its arguments and input beside it, then exits with the code.
    QString RecordingProgram(int exitCode)
    {
        const QString dir = m_env.root();
        // The shell's printf repeats its format for each argument, which puts one argument on each
        // line of the args file. Only %1 and %2 are filled in here; the %s reaches the script as
        // it stands.
        return WriteProgram("sendmail",
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/message'\n"
                           "exit %2\n")
                .arg(dir)
                .arg(exitCode));
    }

    QByteArray Recorded(const char* name) const
    {
        QFile file(QDir(m_env.root()).filePath(name));
        // A file that is not there reads as empty, so a program that never ran shows up as a
        // failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The program is handed bytes as they are; what they say is the composer's business.
    static QByteArray SampleMessage()
    {
        return "To: register@verimont.example\nSubject: Smith\n\n>BeginFields\nLNAM:Smith\n"
               ">EndFields\n";
    }

    testsupport::TempEnv m_env;
    testsupport::ScopedEnv m_path = testsupport::ScopedEnv::Keep("PATH");
    testsupport::ScopedEnv m_login { "LOGNAME", "jsmith" };
    testsupport::ScopedEnv m_user = testsupport::ScopedEnv::Keep("USER");
};

TEST_F(MailSystemTest, IsAvailableOnlyWithTheSettingAndAProgram)
{
    const QString program = RecordingProgram(0);
    const QString notExecutable = WriteProgram("not-a-program", "#!/bin/sh\n", false);
    struct Case {
        const char* mapi;
        QString sendmail;
        bool available;
    };
    // With a usable program the setting decides: absent, 0 and a word leave mail off, while 1 and
    // 2 both turn it on. With the setting at 1 the program decides: a file without execute
    // permission, a missing path and a folder all count as no program.
    const Case cases[] = {
        { nullptr, program, false },
        { "0", program, false },
        { "yes", program, false },
        { "1", program, true },
        { "2", program, true },
        { "1", notExecutable, false },
        { "1", m_env.root() + "/missing", false },
        { "1", m_env.root(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mapi ? c.mapi : "(none)") + " " + c.sendmail.toStdString());
        // Clears what the case before wrote, so a case without a MAPI value runs with none
        // wherever it stands in the table.
        Profile::Remove("MAIL");
        if (c.mapi) {
            EXPECT_TRUE(Profile::WriteString("MAIL/MAPI", c.mapi));
        }
        EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail", c.sendmail.toStdString()));
        EXPECT_EQ(MailSystem::IsAvailable(), c.available);
    }
}

TEST_F(MailSystemTest, FindsSendmailOnTheSearchPathWhenNoneIsConfigured)
{
    const QString program = RecordingProgram(0);
    // The temporary folder becomes the whole search path, so a sendmail installed on the machine
    // cannot be found instead.
    qputenv("PATH", m_env.root().toLocal8Bit());
    EXPECT_EQ(MailSystem::SendmailProgram(), program);

    // A configured program wins over the search path, and a wrong one is not replaced by it.
    const QString other = WriteProgram("other-mailer", "#!/bin/sh\nexit 0\n");
    EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail", other.toStdString()));
    EXPECT_EQ(MailSystem::SendmailProgram(), other);
    EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail", (m_env.root() + "/missing").toStdString()));
    EXPECT_EQ(MailSystem::SendmailProgram(), QString());
}

// Qt takes a plain function as its message handler, which can capture nothing, so the messages are
// gathered in a global.
QStringList g_logged;

void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged << text;
}

TEST_F(MailSystemTest, AConfiguredSendmailThatIsNoProgramIsLogged)
{
    const QString notProgram = m_env.root() + "/plain-file";
    QFile file(notProgram);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& configured : { notProgram, m_env.root() + "/missing", m_env.root() }) {
        SCOPED_TRACE(configured.toStdString());
        EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail", configured.toStdString()));
        g_logged.clear();
        // The handler is replaced for this one call and put back before the checks, since a
        // failing ASSERT leaves the test at once and would otherwise leave it installed.
        QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
        const QString found = MailSystem::SendmailProgram();
        qInstallMessageHandler(previous);
        EXPECT_EQ(found, QString());
        // Exactly one message: a path that is refused must be neither silent nor reported twice.
        ASSERT_EQ(g_logged.size(), 1);
        EXPECT_TRUE(g_logged[0].contains("MAIL/Sendmail")) << g_logged[0].toStdString();
        EXPECT_TRUE(g_logged[0].contains(configured + " which is not a program"))
            << g_logged[0].toStdString();
    }
}

TEST_F(MailSystemTest, SendsThroughSendmailWithHeaderRecipients)
{
    EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail", RecordingProgram(0).toStdString()));
    EXPECT_EQ(MailSystem::Send(SampleMessage()), Result::Success);
    // With -t sendmail takes the recipients from the message's own headers, and with -oi a line
    // holding a single dot does not end the message.
    EXPECT_EQ(Recorded("args"), "-t\n-oi\n");
    EXPECT_EQ(Recorded("message"), SampleMessage());
}

TEST_F(MailSystemTest, MapsTheProgramsVerdict)
{
    struct Case {
        const char* what;
        QString script;
        Result result;
    };
    // Exit code 77 is the conventional "permission denied" of sysexits.h and maps to a login
    // failure, while a plain 1 is a general one. A program killed by a signal counts as the user's
    // abort. One that exits with 0 without reading its input still succeeds, so an unfinished
    // write alone is no failure. The last script is executable and passes as a program, but cannot
    // be started because its interpreter does not exist.
    const Case cases[] = {
        { "refused", "#!/bin/sh\ncat > /dev/null\nexit 1\n", Result::Failure },
        { "no permission", "#!/bin/sh\ncat > /dev/null\nexit 77\n", Result::LoginFailure },
        { "stopped", "#!/bin/sh\ncat > /dev/null\nkill -TERM $$\n", Result::UserAbort },
        { "input unread", "#!/bin/sh\nexit 0\n", Result::Success },
        { "no interpreter", "#!/nonexistent/interpreter\n", Result::StartFailure },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(
            Profile::WriteString("MAIL/Sendmail", WriteProgram("mailer", c.script).toStdString()));
        EXPECT_EQ(MailSystem::Send(SampleMessage()), c.result);
    }
    // A missing program is told apart from one that was found but failed to start.
    EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail", (m_env.root() + "/missing").toStdString()));
    EXPECT_EQ(MailSystem::Send(SampleMessage()), Result::ProgramMissing);
}

TEST_F(MailSystemTest, TheSenderIsTheAccountWhenTheEnvironmentNamesNone)
{
    // Both names have to go: the fixture sets LOGNAME to jsmith, and USER may come from whoever
    // runs the tests.
    qunsetenv("LOGNAME");
    qunsetenv("USER");
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(MailSystem::LocalSender().startsWith(QByteArray(account->pw_name) + "@"))
        << MailSystem::LocalSender().constData();

    qputenv("USER", "jdoe");
    EXPECT_TRUE(MailSystem::LocalSender().startsWith("jdoe@"));
}

using testsupport::Lives;

// Finds processes by group and not by parent, because a helper stays in its group after the
// program that started it has died.
std::vector<qint64> LiveMembers(qint64 group)
{
    std::vector<qint64> members;
    for (const testsupport::ProcessInfo& process : testsupport::LiveProcesses()) {
        if (process.group == group)
            members.push_back(process.pid);
    }
    return members;
}

// Adds a mail program that has to be stopped from outside. The tests use the program's own pid as
// its group id, which relies on Send starting it as the leader of a new group. The helper is also
// checked by its own pid, which does not depend on the group.
class MailProgramGroupTest : public MailSystemTest {
protected:
    // A mail program that starts a helper deaf to a polite stop, notes both, and never ends.
    void InstallHangingProgram()
    {
        const QString pids = QDir(m_env.root()).filePath("pids");
        m_pids = pids;
        // The script first drains its input so that Send can finish writing. The helper ignores
        // TERM, and an ignored signal stays ignored across exec, so the sleep is deaf to it too.
        // The pids are written to a .part file and then renamed, so a reader finds either no file
        // or the whole line. The final wait keeps the shell alive as long as its helper.
        EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail",
            WriteProgram("sendmail",
                QStringLiteral("#!/bin/sh\ncat > /dev/null\n(trap '' TERM; exec sleep 600) &\n"
                               "echo \"$$ $!\" > '%1.part'\nmv '%1.part' '%1'\nwait\n")
                    .arg(pids))
                .toStdString()));
    }

    std::vector<qint64> NotedProcesses() const
    {
        QFile file(m_pids);
        // No file yet means no pids, so a count of two tells the tests that both processes are
        // running.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        std::vector<qint64> pids;
        for (const QByteArray& pid : file.readAll().trimmed().split(' '))
            pids.push_back(pid.toLongLong());
        return pids;
    }

    // Killed processes end at once, but the machine may be busy: they get a generous while.
    static bool AllEnded(qint64 group)
    {
        // 200 tries 50 ms apart allow about ten seconds.
        for (int i = 0; i < 200; ++i) {
            if (LiveMembers(group).empty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Where the script notes two pids, its own first and then its helper's.
    QString m_pids;
};

TEST_F(MailProgramGroupTest, CancelEndsTheProgramAndEverythingItStarted)
{
    InstallHangingProgram();
    bool cancelled = false;
    QTimer press;
    // The timer can fire only while Send handles events, so this also shows that it does so as it
    // waits. Cancelling before both pids are noted could stop the program before it had a helper,
    // and the test would then prove nothing.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (NotedProcesses().size() == 2)
            cancelled = true;
    });
    press.start(50);
    MailSystem::Watch watch;
    watch.cancelFlag = &cancelled;
    EXPECT_EQ(MailSystem::Send(SampleMessage(), watch), Result::UserAbort);
    const std::vector<qint64> noted = NotedProcesses();
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_TRUE(AllEnded(noted[0]));
    EXPECT_FALSE(Lives(noted[1]));
}

TEST_F(MailProgramGroupTest, ATimeOutEndsTheProgramAndEverythingItStarted)
{
    InstallHangingProgram();
    MailSystem::Watch watch;
    // Long enough for the script to start its helper and note both pids; nothing else ends the
    // program this early. Running out of time is a Failure, unlike a cancel.
    watch.timeoutMs = 1500;
    EXPECT_EQ(MailSystem::Send(SampleMessage(), watch), Result::Failure);
    const std::vector<qint64> noted = NotedProcesses();
    ASSERT_EQ(noted.size(), 2u) << "the program had no time to start its helper";
    EXPECT_TRUE(AllEnded(noted[0]));
    EXPECT_FALSE(Lives(noted[1]));
}

TEST_F(MailProgramGroupTest, AStopRequestEndsTheProgramAndEverythingItStartedThenTheLoop)
{
    for (int signal : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(signal);
        InstallHangingProgram();
        // The pids of the round before would otherwise satisfy the wait below before the new
        // program had started.
        QFile::remove(m_pids);
        QProcess peer;
        // The signal goes to a separate process because it would hit the test runner itself if
        // Send ran here. The peer inherits this environment and so the settings written above.
        peer.start(BREVANT_MAIL_STOP_PEER, {});
        ASSERT_TRUE(peer.waitForStarted());
        for (int i = 0; i < 600 && NotedProcesses().size() != 2; ++i)
            QThread::msleep(50);
        const std::vector<qint64> noted = NotedProcesses();
        ASSERT_EQ(noted.size(), 2u) << "the mail program did not start";
        ::kill(static_cast<pid_t>(peer.processId()), signal);
        ASSERT_TRUE(peer.waitForFinished(60000));
        // Left to its default action, each of these signals would kill the peer and show as a
        // crash. A normal exit with 0 means it was handled.
        EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(peer.exitCode(), 0);
        const QString said = QString::fromUtf8(peer.readAllStandardOutput());
        EXPECT_TRUE(said.contains(QStringLiteral("sent %1").arg(int(Result::UserAbort))))
            << said.toStdString();
        EXPECT_TRUE(said.contains("loop 0 requested 1")) << said.toStdString();
        EXPECT_TRUE(AllEnded(noted[0]));
        EXPECT_FALSE(Lives(noted[1]));
    }
}

TEST_F(MailSystemTest, TheProgramsComplaintsAreKeptNotShownOnOurErrorOutput)
{
    // One readable line is followed by 100,000 filler bytes, more than Send keeps, so the same run
    // shows both the kept start and the cut.
    EXPECT_TRUE(Profile::WriteString("MAIL/Sendmail",
        WriteProgram("sendmail",
            "#!/bin/sh\ncat > /dev/null\necho 'sendmail: no route to mailer' >&2\n"
            "head -c 100000 /dev/zero | tr '\\0' 'x' >&2\nexit 1\n")
            .toStdString()));
    QTemporaryFile ours;
    ASSERT_TRUE(ours.open());
    // Descriptor 2 itself is redirected because a child process inherits descriptors; replacing a
    // stream object would miss what the script writes.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(ours.handle(), STDERR_FILENO);
    QByteArray complaints;
    bool cut = false;
    MailSystem::Watch watch;
    watch.errorOutput = &complaints;
    watch.errorOutputCut = &cut;
    const Result result = MailSystem::Send(SampleMessage(), watch);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    EXPECT_EQ(result, Result::Failure);
    EXPECT_TRUE(complaints.startsWith("sendmail: no route to mailer\nxxx"));
    EXPECT_EQ(complaints.size(), MailSystem::kMaxErrorOutput);
    EXPECT_TRUE(cut);
    // The duplicated descriptor shares its position with this file, so anything written through it
    // has moved the position to the end.
    ours.seek(0);
    EXPECT_FALSE(ours.readAll().contains("no route")) << "the complaint reached our error output";
}

} // namespace
