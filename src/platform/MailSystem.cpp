#include "platform/MailSystem.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Profile.h"
#include "platform/TerminationSignals.h"

#include <QDateTime>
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
#include <vector>

namespace platform {

namespace {

constexpr const char* kMapiKey = "MAIL/MAPI";
constexpr const char* kSendmailKey = "MAIL/Sendmail";
constexpr const char* kSystemSendmail = "/usr/sbin/sendmail";
// Where Debian keeps the domain its mail goes out under.
constexpr const char* kMailName = "/etc/mailname";
// sendmail's "permission denied" (sysexits EX_NOPERM): the sender may not submit mail.
constexpr int kExitNoPermission = 77;
// Lines of a header are folded to this length, and an encoded word is at most 75 long.
constexpr qsizetype kLineLimit = 78;
constexpr qsizetype kEncodedWordLimit = 75;
constexpr const char* kWordStart = "=?windows-1252?B?";
constexpr const char* kWordEnd = "?=";
// Waits look at the events and the Cancel flag this often.
constexpr int kPollMs = 100;
// A stopped program gets this long to end by itself before its group is killed.
constexpr int kStopGraceMs = 2000;

bool IsProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A line break in a header value would start a header of the value's own choosing.
std::string HeaderText(std::string_view text)
{
    std::string clean;
    for (char c : text) {
        if (c != '\r' && c != '\n' && c != '\0')
            clean += c;
    }
    return clean;
}

bool IsPlainAscii(std::string_view text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e)
            return false;
    }
    // A reader would decode what looks like an encoded word.
    return text.find("=?") == std::string_view::npos;
}

QByteArray Bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The pieces of a header value, in order. A piece that starts with a blank may go on a line
// of its own (the header is folded before it); any other piece stays on the line before.
using Pieces = std::vector<QByteArray>;

// Splits text before each run of blanks; false when the text starts or ends with a blank or
// a piece would not fit on a line, so folding alone cannot carry it.
bool SplitAtBlanks(const QByteArray& text, qsizetype firstLineRoom, Pieces& pieces)
{
    if (text.isEmpty() || text.front() == ' ' || text.back() == ' ')
        return text.isEmpty();
    qsizetype start = 0;
    for (qsizetype at = 1; at <= text.size(); ++at) {
        if (at == text.size() || (text[at] == ' ' && text[at - 1] != ' ')) {
            pieces.push_back(text.mid(start, at - start));
            start = at;
        }
    }
    if (pieces.front().size() > firstLineRoom)
        return false;
    for (const QByteArray& piece : pieces) {
        if (piece.size() > kLineLimit)
            return false;
    }
    return true;
}

qsizetype WordBytes(qsizetype room)
{
    const qsizetype framing = qsizetype(qstrlen(kWordStart) + qstrlen(kWordEnd));
    return (std::min(room, kEncodedWordLimit) - framing) / 4 * 3;
}

// RFC 2047 words in the text's own code page, one to a line, each within the limits. In
// unstructured text every reader joins adjacent words as they are, so it splits anywhere; in a
// display name some parsers read the fold between two words as a blank, so there a word ends
// at one of the name's own blanks where it can, and that blank becomes the fold.
Pieces EncodedWords(std::string_view text, qsizetype firstLineRoom, bool splitAtBlanks)
{
    Pieces pieces;
    std::size_t at = 0;
    qsizetype room = firstLineRoom;
    while (at < text.size() || pieces.empty()) {
        const std::size_t fits = static_cast<std::size_t>(std::max<qsizetype>(WordBytes(room), 3));
        std::size_t length = std::min(fits, text.size() - at);
        std::size_t next = at + length;
        if (splitAtBlanks && next < text.size()) {
            const std::size_t blank = text.substr(at, length + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) {
                length = blank;
                next = at + blank + 1;
            }
        }
        QByteArray word = pieces.empty() ? QByteArray() : QByteArray(" ");
        word += kWordStart;
        word += Bytes(text.substr(at, length)).toBase64();
        word += kWordEnd;
        pieces.push_back(word);
        at = next;
        room = kLineLimit - 1;
    }
    return pieces;
}

// A display name: a quoted string folded at its blanks, or encoded words.
Pieces DisplayName(std::string_view name, qsizetype firstLineRoom)
{
    if (IsPlainAscii(name)) {
        QByteArray quoted = "\"";
        for (char c : name) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        Pieces pieces;
        // The blanks inside the quotes are the name's own, so they may be folded at too.
        if (SplitAtBlanks(quoted, firstLineRoom, pieces))
            return pieces;
    }
    return EncodedWords(name, firstLineRoom, true);
}

Pieces UnstructuredText(std::string_view text, qsizetype firstLineRoom)
{
    Pieces pieces;
    if (IsPlainAscii(text) && SplitAtBlanks(Bytes(text), firstLineRoom, pieces))
        return pieces;
    return EncodedWords(text, firstLineRoom, false);
}

// "Name: " and the pieces, folded before a piece that would run past the line limit.
QByteArray HeaderLine(const char* name, const Pieces& pieces)
{
    QByteArray line = QByteArray(name) + ": ";
    qsizetype column = line.size();
    for (const QByteArray& piece : pieces) {
        if (piece.startsWith(' ') && column > 1 && column + piece.size() > kLineLimit) {
            line += '\n';
            column = 0;
        }
        line += piece;
        column += piece.size();
    }
    return line + '\n';
}

qsizetype RoomAfter(const char* name)
{
    return kLineLimit - qsizetype(qstrlen(name)) - 2;
}

QByteArray Mailbox(const char* name, std::string_view displayName, const QByteArray& address)
{
    Pieces pieces = DisplayName(HeaderText(displayName), RoomAfter(name));
    pieces.push_back(" <" + address + ">");
    return HeaderLine(name, pieces);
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
    return Bytes(HeaderText(login.toStdString()));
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

// The originator has a name but no address of its own: the local user sends the message.
QByteArray LocalSender()
{
    const QByteArray login = AccountName();
    if (login.isEmpty() || login.contains('@'))
        return login;
    return login + '@' + MailDomain();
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

QByteArray MailSystem::Compose(const Message& message, std::chrono::system_clock::time_point date)
{
    QByteArray text;
    const QByteArray sender = LocalSender();
    if (!sender.isEmpty())
        text += Mailbox("From", message.originatorName, sender);
    text += Mailbox("To", message.recipientName, Bytes(HeaderText(message.recipientAddress)));
    text += HeaderLine(
        "Subject", UnstructuredText(HeaderText(message.subject), RoomAfter("Subject")));
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    text += "Date: " + QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::RFC2822Date).toLatin1()
        + "\n";
    text += "MIME-Version: 1.0\n";
    text += "Content-Type: text/plain; charset=windows-1252\n";
    text += "Content-Transfer-Encoding: 8bit\n";
    text += "\n";
    text += Bytes(message.body);
    return text;
}

MailSystem::Result MailSystem::Send(const Message& message, const Watch& watch)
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
    process.write(Compose(message, Clock::Now()));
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

MailSystem::Result MailSystem::Send(const Message& message)
{
    return Send(message, Watch());
}

} // namespace platform
