#include "platform/MailSystem.h"

#include "platform/Clock.h"
#include "platform/Profile.h"

#include <QDateTime>
#include <QEventLoop>
#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace platform {

namespace {

constexpr const char* kMapiKey = "MAIL/MAPI";
constexpr const char* kSendmailKey = "MAIL/Sendmail";
constexpr const char* kSystemSendmail = "/usr/sbin/sendmail";
// sendmail's "permission denied" (sysexits EX_NOPERM): the sender may not submit mail.
constexpr int kExitNoPermission = 77;
// Encoded words may be 75 characters long; 39 bytes make 52 in base64, plus 19 of framing.
constexpr std::size_t kEncodedWordBytes = 39;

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
    return true;
}

// RFC 2047 words in the text's own code page, folded onto continuation lines.
QByteArray EncodedWords(std::string_view text)
{
    QByteArray words;
    for (std::size_t at = 0; at < text.size(); at += kEncodedWordBytes) {
        if (!words.isEmpty())
            words += "\n ";
        const std::string_view chunk = text.substr(at, kEncodedWordBytes);
        words += "=?windows-1252?B?";
        words += QByteArray(chunk.data(), static_cast<qsizetype>(chunk.size())).toBase64();
        words += "?=";
    }
    return words;
}

QByteArray DisplayName(std::string_view name)
{
    if (!IsPlainAscii(name))
        return EncodedWords(name);
    QByteArray quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

QByteArray UnstructuredText(std::string_view text)
{
    if (!IsPlainAscii(text))
        return EncodedWords(text);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The originator has a name but no address of its own: the local user sends the message.
QByteArray LocalSender()
{
    QByteArray login = qgetenv("LOGNAME");
    if (login.isEmpty())
        login = qgetenv("USER");
    return Bytes(HeaderText(login.toStdString()));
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
    if (!sender.isEmpty()) {
        text += "From: " + DisplayName(HeaderText(message.originatorName)) + " <" + sender + ">\n";
    }
    text += "To: " + DisplayName(HeaderText(message.recipientName)) + " <"
        + Bytes(HeaderText(message.recipientAddress)) + ">\n";
    text += "Subject: " + UnstructuredText(HeaderText(message.subject)) + "\n";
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

MailSystem::Result MailSystem::Send(const Message& message)
{
    const QString program = SendmailProgram();
    if (program.isEmpty())
        return Result::ProgramMissing;

    QProcess process;
    process.setProgram(program);
    // -t: the recipients are those of the headers; -oi: a line holding a lone dot is text.
    process.setArguments({ QStringLiteral("-t"), QStringLiteral("-oi") });
    // Its complaints go where ours go; what it prints otherwise is of no use to us.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QEventLoop loop;
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        process.kill();
    });

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted())
        return Result::StartFailure;
    process.write(Compose(message, Clock::Now()));
    process.closeWriteChannel();
    timeout.start(kSendTimeoutMs);
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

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

} // namespace platform
