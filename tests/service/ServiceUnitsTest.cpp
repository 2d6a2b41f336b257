// The vendor's reply rules, the configuration file, and the export and statistics commands of
// the program itself.

#include "ServiceHarness.h"

#include "protocol/ReceivedRegistration.h"
#include "service/ReplyRules.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

namespace {

using load::Bytes;

// Keeps zero bytes, so the comparisons below cover the binary lengths as well as the text.
std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The name is in the record's code page, with 0xEB for the last letter, so a reply that quotes it
// must carry that same byte.
ReceivedRegistration Sample()
{
    ReceivedRegistration registration;
    registration.kind = "Register";
    registration.headers = { { "PROD", "LDGL" } };
    registration.fields = { { "LNAM", "Zo\xEB" } };
    return registration;
}

TEST(ReplyRulesTest, TheDefaultSendsTheNumberToTheThankYouPage)
{
    const service::ReplyRules rules;
    // A command is its name, a four-byte length with the high byte first, and its data. Here the
    // data is RGNO, a count of 2 and "42", 4 + 1 + 2 = 7 bytes, so 15 in all. The literal is split
    // because "\x0242" would be read as one escape.
    EXPECT_EQ(Text(rules.Build(Sample(), "LDGL", 42, "2026-12-30")),
        std::string("SETF\0\0\0\x07RGNO\x02"
                    "42",
            15));
}

TEST(ReplyRulesTest, EachProductGetsItsOwnCommandsWithPlaceholders)
{
    service::ReplyRules rules;
    QString error;
    ASSERT_TRUE(rules.Load({ { "LDGL",
                                 { "SETF RGNO No. {number} for {field:LNAM}", "SHOF RGNO",
                                     "TCMD >CMNT {number}\\n", "NSCR" } },
                               { "", { "HIDF RGNO" } } },
        error))
        << error.toStdString();
    // The text "No. 7 for Zo\xEB" is 13 bytes (0x0d); with the tag and its count byte that makes
    // 18 (0x12). TCMD carries four zero bytes, then the line with its written \n turned into a
    // real newline and a closing zero: 4 + 9 = 13. NSCR has no data, so its length is 0.
    EXPECT_EQ(Text(rules.Build(Sample(), "LDGL", 7, "2026-12-30")),
        std::string("SETF\0\0\0\x12RGNO\x0dNo. 7 for Zo\xEB", 26)
            + std::string("SHOF\0\0\0\x04RGNO", 12)
            + std::string("TCMD\0\0\0\x0d\0\0\0\0>CMNT 7\n\0", 21)
            + std::string("NSCR\0\0\0\0", 8));
    // OTHR has no entry of its own and gets the commands of the second entry.
    EXPECT_EQ(Text(rules.Build(Sample(), "OTHR", 7, "2026-12-30")),
        std::string("HIDF\0\0\0\x04RGNO", 12));
}

TEST(ReplyRulesTest, RulesThatCannotWorkAreRefusedWhenLoaded)
{
    // A command line that Load must refuse, and a fragment its error message must contain.
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        { "SETF RG value", "tag" },
        { "GOTO 3", "unknown command" },
        { "TCMD >EDIT {field:LNAM}", "only use" },
        { "SETF RGNO \u4E2D", "code page" },
    };
    for (const Case& c : cases) {
        // New rules for each case, so that nothing from an earlier one can affect the result.
        service::ReplyRules rules;
        QString error;
        EXPECT_FALSE(rules.Load({ { "", { QString::fromUtf8(c.line) } } }, error)) << c.line;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST(ServiceConfigTest, TheFileSetsTheServiceAndItsReplies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("service.conf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# a comment\n[service]\nlisten = 0.0.0.0\ntcp-port = off\nduplicate-window = 2h\n"
               "idle-timeout = 1500ms\n[reply LDGL]\ncommand = SETF RGNO {number}\n"
               "command = NSCR\n");
    file.close();
    service::ServiceConfig config;
    QString error;
    ASSERT_TRUE(service::LoadConfigFile(path, config, error)) << error.toStdString();
    EXPECT_EQ(config.listenAddress, "0.0.0.0");
    // "off" is stored as -1, which stays distinct from 0, the value the tests use for any free
    // port.
    EXPECT_EQ(config.tcpPort, -1);
    // Times are kept in milliseconds whatever the unit in the file: 2h becomes 7,200,000.
    EXPECT_EQ(config.duplicateWindowMs, 2 * 3600 * 1000);
    EXPECT_EQ(config.idleMs, 1500);
    ASSERT_EQ(config.replies.size(), 1);
    // Repeated command lines in one reply section add up, in the order of the file.
    EXPECT_EQ(config.replies[0].lines, QStringList({ "SETF RGNO {number}", "NSCR" }));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[service]\nworkers = many\n");
    file.close();
    EXPECT_FALSE(service::LoadConfigFile(path, config, error));
    EXPECT_TRUE(error.endsWith("service.conf:2: bad value for workers: 'many'"))
        << error.toStdString();
}

// Runs the built program, waiting up to 30 seconds, and returns its standard output. The exit code
// comes back through code.
QString RunProgram(const QStringList& arguments, int& code)
{
    QProcess program;
    program.start(QStringLiteral(BREVANT_SERVICE_PROGRAM), arguments);
    program.waitForFinished(30000);
    code = program.exitCode();
    return QString::fromUtf8(program.readAllStandardOutput());
}

TEST(ServiceProgramTest, ExportAndStatsReadWhatWasStored)
{
    QTemporaryDir dir;
    {
        // The block ends the service before the program is run on the same state folder.
        testsupport::RunningService running(testsupport::TestConfig(dir.path()));
        ASSERT_TRUE(
            load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("LDGL", 1), 10000).ok);
        ASSERT_TRUE(
            load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("ACCT", 2), 10000).ok);
    }
    int code = -1;
    const QStringList state = { "--state-dir", dir.path() };
    const QString csv = RunProgram(QStringList { "export", "--format", "csv" } + state, code);
    EXPECT_EQ(code, 0);
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    // A heading and one line for each of the two registrations.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "number,received,transport,peer,kind,product,headers,fields");
    // The headers column is JSON inside CSV, so it is quoted and its own quotes are doubled:
    // [["MFGR" becomes "[[""MFGR"".
    EXPECT_TRUE(lines[2].contains(",tcp,127.0.0.1,Register,ACCT,\"[[\"\"MFGR\"\""))
        << lines[2].toStdString();

    const QString jsonl = RunProgram(
        QStringList { "export", "--format", "jsonl", "--product", "ACCT", "--since", "2000-01-01" }
            + state,
        code);
    EXPECT_EQ(code, 0);
    // One object per line: the product filter leaves only the ACCT row.
    ASSERT_EQ(jsonl.count('\n'), 1);
    const QVariantMap row = QJsonDocument::fromJson(jsonl.toUtf8()).toVariant().toMap();
    EXPECT_EQ(row["product"], "ACCT");
    EXPECT_EQ(row["fields"].toList().at(1), QVariantList({ "LNAM", "Load 2" }));
    EXPECT_TRUE(RunProgram(
        QStringList { "export", "--format", "jsonl", "--since", "2999-01-01" } + state, code)
                    .isEmpty());

    const QString stats = RunProgram(QStringList { "stats" } + state, code);
    EXPECT_EQ(code, 0);
    // The statistics count by day in UTC, so the local date could be wrong near midnight.
    const QString today = QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd");
    // ACCT is listed before LDGL although it was stored after it.
    EXPECT_EQ(stats, "day product count\n" + today + " ACCT 1\n" + today + " LDGL 1\n");

    RunProgram({ "export", "--format", "xml" }, code);
    EXPECT_EQ(code, 2);
}

} // namespace
