#include "platform/MailSystem.h"

#include "platform/Clock.h"
#include "platform/Profile.h"
#include "support/ScopedEnv.h"
#include "support/TempEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::MailSystem;
using platform::Profile;
using Result = MailSystem::Result;

class MailSystemTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Clock::SetTestNow(std::nullopt); }

    // A sendmail stand-in: a shell script with the given body, made executable.
    QString WriteProgram(const QString& name, const QString& script, bool executable = true)
    {
        const QString path = QDir(m_env.root()).filePath(name);
        QFile file(path);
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
        return WriteProgram("sendmail",
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/message'\n"
                           "exit %2\n")
                .arg(dir)
                .arg(exitCode));
    }

    QByteArray Recorded(const char* name) const
    {
        QFile file(QDir(m_env.root()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static MailSystem::Message SampleMessage()
    {
        MailSystem::Message message;
        message.originatorName = "Smith";
        message.recipientName = "Registration Program";
        message.recipientAddress = "register@verimont.example";
        message.subject = "Smith Ledgerline 5.5 Registration";
        message.body = "\n>BeginFields\nLNAM:Smith\n>EndFields\n";
        return message;
    }

    testsupport::TempEnv m_env;
    testsupport::ScopedEnv m_path = testsupport::ScopedEnv::Keep("PATH");
    testsupport::ScopedEnv m_login { "LOGNAME", "jsmith" };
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
        Profile::Remove("MAIL");
        if (c.mapi)
            Profile::WriteString("MAIL/MAPI", c.mapi);
        Profile::WriteString("MAIL/Sendmail", c.sendmail.toStdString());
        EXPECT_EQ(MailSystem::IsAvailable(), c.available);
    }
}

TEST_F(MailSystemTest, FindsSendmailOnTheSearchPathWhenNoneIsConfigured)
{
    const QString program = RecordingProgram(0);
    qputenv("PATH", m_env.root().toLocal8Bit());
    EXPECT_EQ(MailSystem::SendmailProgram(), program);

    // A configured program wins over the search path, and a wrong one is not replaced by it.
    const QString other = WriteProgram("other-mailer", "#!/bin/sh\nexit 0\n");
    Profile::WriteString("MAIL/Sendmail", other.toStdString());
    EXPECT_EQ(MailSystem::SendmailProgram(), other);
    Profile::WriteString("MAIL/Sendmail", (m_env.root() + "/missing").toStdString());
    EXPECT_EQ(MailSystem::SendmailProgram(), QString());
}

TEST_F(MailSystemTest, ComposesAnRfc5322MessageDatedAsGiven)
{
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    const QByteArray text = MailSystem::Compose(SampleMessage(), date);
    const qsizetype split = text.indexOf("\n\n");
    ASSERT_GT(split, 0);
    const QList<QByteArray> headers = text.left(split).split('\n');
    EXPECT_EQ(text.mid(split + 2), "\n>BeginFields\nLNAM:Smith\n>EndFields\n");

    ASSERT_EQ(headers.size(), 7);
    EXPECT_EQ(headers[0], "From: \"Smith\" <jsmith>");
    EXPECT_EQ(headers[1], "To: \"Registration Program\" <register@verimont.example>");
    EXPECT_EQ(headers[2], "Subject: Smith Ledgerline 5.5 Registration");
    ASSERT_TRUE(headers[3].startsWith("Date: "));
    const QDateTime sent
        = QDateTime::fromString(QString::fromLatin1(headers[3].mid(6)), Qt::RFC2822Date);
    EXPECT_EQ(sent.toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(headers[4], "MIME-Version: 1.0");
    EXPECT_EQ(headers[5], "Content-Type: text/plain; charset=windows-1252");
    EXPECT_EQ(headers[6], "Content-Transfer-Encoding: 8bit");
}

TEST_F(MailSystemTest, HeaderValuesCannotAddHeaders)
{
    MailSystem::Message message = SampleMessage();
    message.originatorName = "Smith\r\nBcc: victim@example.com";
    message.subject = "Hi\nBcc: other@example.com\r\n";
    message.recipientName = "Reg \"Desk\" \\ \n";
    message.recipientAddress = "register@verimont.example\nCc: x@example.com";
    const QByteArray text = MailSystem::Compose(message, platform::Clock::Now());
    const QByteArray headers = text.left(text.indexOf("\n\n"));
    for (const QByteArray& line : headers.split('\n')) {
        EXPECT_FALSE(line.startsWith("Bcc:")) << line.constData();
        EXPECT_FALSE(line.startsWith("Cc:")) << line.constData();
    }
    EXPECT_TRUE(headers.contains("From: \"SmithBcc: victim@example.com\" <jsmith>\n"));
    EXPECT_TRUE(headers.contains("Subject: HiBcc: other@example.com\n"));
    EXPECT_TRUE(headers.contains(
        "To: \"Reg \\\"Desk\\\" \\\\ \" <register@verimont.exampleCc: x@example.com>\n"));
}

TEST_F(MailSystemTest, EncodesNamesOutsideAscii)
{
    MailSystem::Message message = SampleMessage();
    message.originatorName = "M\xfcller";
    message.subject = std::string("M\xfcller ") + std::string(60, 'x');
    const QByteArray text = MailSystem::Compose(message, platform::Clock::Now());
    EXPECT_TRUE(text.contains(
        "From: =?windows-1252?B?" + QByteArray("M\xfcller").toBase64() + "?= <jsmith>\n"));
    // Long texts become several encoded words, none over 75 characters.
    const qsizetype subjectAt = text.indexOf("Subject: ");
    const qsizetype dateAt = text.indexOf("\nDate: ");
    const QList<QByteArray> lines = text.mid(subjectAt + 9, dateAt - subjectAt - 9).split('\n');
    ASSERT_EQ(lines.size(), 2);
    QByteArray decoded;
    for (QByteArray word : lines) {
        word = word.trimmed();
        EXPECT_LE(word.size(), 75);
        ASSERT_TRUE(word.startsWith("=?windows-1252?B?") && word.endsWith("?="));
        decoded += QByteArray::fromBase64(word.mid(17, word.size() - 19));
    }
    EXPECT_EQ(decoded.toStdString(), message.subject);
}

TEST_F(MailSystemTest, SendsThroughSendmailWithHeaderRecipients)
{
    Profile::WriteString("MAIL/Sendmail", RecordingProgram(0).toStdString());
    const auto now = std::chrono::system_clock::time_point(std::chrono::hours(300000));
    platform::Clock::SetTestNow(now);
    EXPECT_EQ(MailSystem::Send(SampleMessage()), Result::Success);
    EXPECT_EQ(Recorded("args"), "-t\n-oi\n");
    EXPECT_EQ(Recorded("message"), MailSystem::Compose(SampleMessage(), now));
}

TEST_F(MailSystemTest, MapsTheProgramsVerdict)
{
    struct Case {
        const char* what;
        QString script;
        Result result;
    };
    const Case cases[] = {
        { "refused", "#!/bin/sh\ncat > /dev/null\nexit 1\n", Result::Failure },
        { "no permission", "#!/bin/sh\ncat > /dev/null\nexit 77\n", Result::LoginFailure },
        { "stopped", "#!/bin/sh\ncat > /dev/null\nkill -TERM $$\n", Result::UserAbort },
        { "input unread", "#!/bin/sh\nexit 0\n", Result::Success },
        { "no interpreter", "#!/nonexistent/interpreter\n", Result::StartFailure },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile::WriteString("MAIL/Sendmail", WriteProgram("mailer", c.script).toStdString());
        EXPECT_EQ(MailSystem::Send(SampleMessage()), c.result);
    }
    Profile::WriteString("MAIL/Sendmail", (m_env.root() + "/missing").toStdString());
    EXPECT_EQ(MailSystem::Send(SampleMessage()), Result::ProgramMissing);
}

} // namespace
