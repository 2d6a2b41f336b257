/*
 * Checks the mail text that MailMessage::Compose builds: header order, the Date value, removal of
 * line breaks, quoting, encoded words and folding. Tests start from the fixture's sample message,
 * change the fields they care about and compose it, and most then cut the result at the first
 * empty line, where the headers end and the body starts. The folding test also hands the text to a
 * python3 child process, whose parser gives an independent reading, so that interpreter must be on
 * the path.
 */
#include "channels/MailMessage.h"

#include "platform/Ansi.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <chrono>

namespace {

const QByteArray kSender = "jsmith@verimont.example";

class MailMessageTest : public ::testing::Test {
protected:
    static MailMessage SampleMessage()
    {
        MailMessage message;
        message.originatorName = "Smith";
        message.recipientName = "Registration Program";
        message.recipientAddress = "register@verimont.example";
        message.subject = "Smith Ledgerline 5.5 Registration";
        // The body itself starts with a line break, so the composed text has three in a row where
        // the headers end: the first two are the separator and the third belongs to the body.
        message.body = "\n>BeginFields\nLNAM:Smith\n>EndFields\n";
        return message;
    }
};

TEST_F(MailMessageTest, ComposesAnRfc5322MessageDatedAsGiven)
{
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    const QByteArray text = SampleMessage().Compose(kSender, date);
    const qsizetype split = text.indexOf("\n\n");
    ASSERT_GT(split, 0);
    const QList<QByteArray> headers = text.left(split).split('\n');
    EXPECT_EQ(text.mid(split + 2), "\n>BeginFields\nLNAM:Smith\n>EndFields\n");

    // Seven lines for seven headers also shows that none of these short values was folded. It must
    // be an ASSERT because the lines below index up to headers[6].
    ASSERT_EQ(headers.size(), 7);
    EXPECT_TRUE(headers[0].startsWith("From: \"Smith\" <jsmith@verimont.example"))
        << headers[0].constData();
    EXPECT_TRUE(headers[0].endsWith(">"));
    EXPECT_EQ(headers[1], "To: \"Registration Program\" <register@verimont.example>");
    EXPECT_EQ(headers[2], "Subject: Smith Ledgerline 5.5 Registration");
    ASSERT_TRUE(headers[3].startsWith("Date: "));
    // Skips the six characters of "Date: " and compares instants rather than text, so the header
    // may use a different zone offset and still match.
    const QDateTime sent
        = QDateTime::fromString(QString::fromLatin1(headers[3].mid(6)), Qt::RFC2822Date);
    EXPECT_EQ(sent.toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(headers[4], "MIME-Version: 1.0");
    EXPECT_EQ(headers[5], "Content-Type: text/plain; charset=windows-1252");
    EXPECT_EQ(headers[6], "Content-Transfer-Encoding: 8bit");
}

TEST_F(MailMessageTest, HeaderValuesCannotAddHeaders)
{
    MailMessage message = SampleMessage();
    message.originatorName = "Smith\r\nBcc: victim@example.com";
    message.subject = "Hi\nBcc: other@example.com\r\n";
    // Line breaks are dropped, but the blank before one stays. Quotes and backslashes are escaped,
    // so each of them takes two characters in the expected To header below.
    message.recipientName = "Reg \"Desk\" \\ \n";
    message.recipientAddress = "register@verimont.example\nCc: x@example.com";
    const QByteArray text = message.Compose(kSender, platform::Clock::Now());
    const QByteArray headers = text.left(text.indexOf("\n\n"));
    for (const QByteArray& line : headers.split('\n')) {
        EXPECT_FALSE(line.startsWith("Bcc:")) << line.constData();
        EXPECT_FALSE(line.startsWith("Cc:")) << line.constData();
    }
    EXPECT_TRUE(
        headers.contains("From: \"SmithBcc: victim@example.com\" <jsmith@verimont.example"));
    EXPECT_TRUE(headers.contains("Subject: HiBcc: other@example.com\n"));
    EXPECT_TRUE(headers.contains(
        "To: \"Reg \\\"Desk\\\" \\\\ \" <register@verimont.exampleCc: x@example.com>\n"));
}

TEST_F(MailMessageTest, EncodesNamesOutsideAscii)
{
    MailMessage message = SampleMessage();
    message.originatorName = "M\xfcller";
    // The subject is 67 bytes: 7 for the name and its blank, 60 for the x's. In base64 that is 92
    // characters, and with 19 of framing 111, too long for one encoded word of 75.
    message.subject = std::string("M\xfcller ") + std::string(60, 'x');
    const QByteArray text = message.Compose(kSender, platform::Clock::Now());
    EXPECT_TRUE(text.contains("From: =?windows-1252?B?" + QByteArray("M\xfcller").toBase64()
        + "?= <jsmith@verimont.example"));
    // Long texts become several encoded words, none over 75 characters.
    const qsizetype subjectAt = text.indexOf("Subject: ");
    const qsizetype dateAt = text.indexOf("\nDate: ");
    // Cuts out the Subject value, 9 being the length of its label, up to the Date header. This
    // relies on Date coming right after Subject.
    const QList<QByteArray> lines = text.mid(subjectAt + 9, dateAt - subjectAt - 9).split('\n');
    ASSERT_EQ(lines.size(), 2);
    QByteArray decoded;
    for (QByteArray word : lines) {
        word = word.trimmed();
        EXPECT_LE(word.size(), 75);
        ASSERT_TRUE(word.startsWith("=?windows-1252?B?") && word.endsWith("?="));
        // The prefix takes 17 characters and the suffix 2, so 19 are removed. Words are decoded
        // one by one, which means each must hold complete base64 by itself.
        decoded += QByteArray::fromBase64(word.mid(17, word.size() - 19));
    }
    EXPECT_EQ(decoded.toStdString(), message.subject);
}

std::string Ansi(const char* text)
{
    return platform::ToAnsi(QString::fromUtf8(text));
}

// What a strict reader makes of a message: Python's e-mail parser with its current rules.
QJsonObject ParsedByPython(const QByteArray& text)
{
    QTemporaryFile file;
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    EXPECT_TRUE(file.open());
    file.write(text);
    file.close();
    // Collects the defects of the message and of the three headers in one list, and reports
    // address headers as a pair of display name and address. With -c, the first argument after the
    // script is sys.argv[1].
    const char* script = R"py(
import email, email.policy, json, sys
raw = open(sys.argv[1], 'rb').read()
m = email.message_from_bytes(raw, policy=email.policy.default)
out = {'defects': [repr(d) for d in m.defects]}
for name in ('From', 'To', 'Subject'):
    h = m[name]
    out['defects'] += [name + ': ' + repr(d) for d in h.defects]
    if hasattr(h, 'addresses'):
        out[name] = [h.addresses[0].display_name, h.addresses[0].addr_spec]
    else:
        out[name] = str(h)
print(json.dumps(out))
)py";
    QProcess python;
    python.start("python3", { "-c", script, file.fileName() });
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST_F(MailMessageTest, LongHeadersAreFoldedSoThatReadersDecodeThemUnchanged)
{
    // 48 characters, so that two or three copies joined by blanks go well past a line: the long
    // plain subject comes to 152.
    const std::string words = "Ledgerline Accounts Payable Professional Edition";
    struct Case {
        const char* what;
        std::string name;
        std::string subject;
    };
    // Long names here have blanks between their parts, single ones: address parsers keep the
    // fold between two encoded words as a blank, and collapse blanks inside them.
    const Case cases[] = {
        { "short", "Smith", "Smith Ledgerline 5.5 Registration" },
        { "long plain subject", "Smith", "Smith " + words + " " + words + " " + words },
        { "plain word longer than a line", "Smith", "Smith " + std::string(120, 'x') },
        { "long subject outside ascii", Ansi("Müller"),
            Ansi("Müller Straße ") + std::string(240, '\xe9') },
        { "long name outside ascii",
            Ansi("Jürgen Müller-Lüdenscheidt Öztürk Ærøskøbing Çelik Ñandú Gödel von "
                 "Höhenschwangau"),
            Ansi("Jürgen Müller-Lüdenscheidt Ledgerline Registration") },
        { "long plain name with quotes", "Smith \"Jones\" \\ " + words + " " + words,
            "Smith  Registration" },
        { "text that looks encoded", "=?utf-8?q?Smith?=", "=?utf-8?q?x?= Registration" },
        { "blanks at the ends", " Smith ", " Smith Registration " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailMessage message = SampleMessage();
        message.originatorName = c.name;
        message.subject = c.subject;
        const QByteArray text = message.Compose(kSender, platform::Clock::Now());
        const QByteArray headers = text.left(text.indexOf("\n\n"));
        for (const QByteArray& line : headers.split('\n'))
            EXPECT_LE(line.size(), 78) << line.constData();
        static const QRegularExpression word(R"(=\?[^?]*\?[BbQq]\?[^?]*\?=)");
        // Latin-1 maps one byte to one character, so the captured length is a byte count.
        for (auto match = word.globalMatch(QString::fromLatin1(headers)); match.hasNext();)
            EXPECT_LE(match.next().capturedLength(), 75);

        const QJsonObject parsed = ParsedByPython(text);
        EXPECT_EQ(parsed["defects"].toArray(), QJsonArray()) << text.constData();
        EXPECT_EQ(parsed["Subject"].toString(), platform::FromAnsi(c.subject)) << text.constData();
        const QJsonArray from = parsed["From"].toArray();
        ASSERT_EQ(from.size(), 2) << text.constData();
        EXPECT_EQ(from[0].toString(), platform::FromAnsi(c.name)) << text.constData();
        EXPECT_TRUE(from[1].toString() == "jsmith@verimont.example");
        EXPECT_EQ(parsed["To"].toArray(),
            QJsonArray({ "Registration Program", "register@verimont.example" }));
    }
}

} // namespace
