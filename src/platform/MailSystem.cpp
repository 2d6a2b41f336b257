#include "platform/MailSystem.h"

#include "platform/EventPump.h"
#include "platform/Profile.h"
#include "platform/TerminationSignals.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kMapiKey = "MAIL/MAPI";
constexpr const char* kSendmailKey = "MAIL/Sendmail";
constexpr const char* kSystemSendmail = "/usr/sbin/sendmail";
// Where Debian keeps the domain its mail goes out under.
constexpr const char* kMailName = "/etc/mailname";
// sendmail's "permission denied" (sysexits EX_NOPERM): the sender may not submit mail.
constexpr int kExitNoPermission = 77;
// Waits look at the events and the Cancel flag this often.
constexpr int kPollMs = 100;
// A stopped program gets this long to end by itself before its group is killed.
constexpr int kStopGraceMs = 2000;

bool IsProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QByteArray AccountName()
{
    QByteArray login = qgetenv("LOGNAME");
    if (login.isEmpty())
        login = qgetenv("USER");
    if (login.isEmpty()) {
        // A session started without a login shell still has an account.
        if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_name)
            login = account->pw_name;
    }
    return login;
}

// An address needs a domain; a local account's is the one the system's mail goes out under.
QByteArray MailDomain()
{
    QFile file(QString::fromLatin1(kMailName));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray domain = file.readLine().trimmed();
        if (!domain.isEmpty() && !domain.contains(' '))
            return domain;
    }
    const QByteArray host = QSysInfo::machineHostName().toLatin1();
    return host.isEmpty() ? QByteArray("localhost") : host;
}

void KeepErrorOutput(QProcess& process, const MailSystem::Watch& watch)
{
    const QByteArray more = process.readAllStandardError();
    if (more.isEmpty() || watch.errorOutput == nullptr)
        return;
    const qsizetype room = MailSystem::kMaxErrorOutput - watch.errorOutput->size();
    watch.errorOutput->append(more.left(std::max<qsizetype>(room, 0)));
    if (more.size() > room && watch.errorOutputCut != nullptr)
        *watch.errorOutputCut = true;
}

// Ends the program and whatever it started: its group is asked to stop, then killed.
void EndGroup(QProcess& process, qint64 group)
{
    ::kill(-static_cast<pid_t>(group), SIGTERM);
    process.waitForFinished(kStopGraceMs);
    ::kill(-static_cast<pid_t>(group), SIGKILL);
    process.waitForFinished(kStopGraceMs);
}

} // namespace

bool MailSystem::IsAvailable()
{
    return Profile::ReadInt(kMapiKey, 0) != 0 && !SendmailProgram().isEmpty();
}

QString MailSystem::SendmailProgram()
{
    if (Profile::Contains(kSendmailKey)) {
        // An administrator's choice is kept even when it is wrong, rather than mailing through
        // a program they did not name.
        const QString configured = QString::fromLocal8Bit(Profile::ReadString(kSendmailKey));
        if (IsProgram(configured))
            return QFileInfo(configured).absoluteFilePath();
        // Otherwise the e-mail quietly becomes a saved file; leave the administrator a clue.
        qWarning().noquote() << "The setting" << kSendmailKey << "names" << configured
                             << "which is not a program; the mail system is not used";
        return QString();
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (!onPath.isEmpty())
        return onPath;
    const QString system = QString::fromLatin1(kSystemSendmail);
    return IsProgram(system) ? system : QString();
}

QByteArray MailSystem::LocalSender()
{
    const QByteArray login = AccountName();
    if (login.isEmpty() || login.contains('@'))
        return login;
    return login + '@' + MailDomain();
}

MailSystem::Result MailSystem::Send(const QByteArray& message, const Watch& watch)
{
    const QString program = SendmailProgram();
    if (program.isEmpty())
        return Result::ProgramMissing;

    QProcess process;
    process.setProgram(program);
    // -t: the recipients are those of the headers; -oi: a line holding a lone dot is text.
    process.setArguments({ QStringLiteral("-t"), QStringLiteral("-oi") });
    // What it prints is of no use to us; what it complains of goes to the diagnostic log.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A group of its own, so that stopping it stops whatever it started as well.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted())
        return Result::StartFailure;
    const qint64 group = process.processId();
    process.write(message);
    process.closeWriteChannel();

    const QDeadlineTimer deadline(watch.timeoutMs);
    bool cancelled = false;
    bool timedOut = false;
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kPollMs)) {
        KeepErrorOutput(process, watch);
        EventPump::Pump();
        // A logout or a stop of the wizard ends the mail program as Cancel does.
        cancelled
            = (watch.cancelFlag != nullptr && *watch.cancelFlag) || TerminationSignals::Requested();
        timedOut = deadline.hasExpired();
        if (cancelled || timedOut) {
            EndGroup(process, group);
            break;
        }
    }
    KeepErrorOutput(process, watch);

    if (cancelled)
        return Result::UserAbort;
    if (timedOut)
        return Result::Failure;
    if (process.exitStatus() == QProcess::CrashExit)
        return Result::UserAbort;
    if (process.exitCode() == 0)
        return Result::Success;
    if (process.exitCode() == kExitNoPermission)
        return Result::LoginFailure;
    return Result::Failure;
}

MailSystem::Result MailSystem::Send(const QByteArray& message)
{
    return Send(message, Watch());
}

} // namespace platform
