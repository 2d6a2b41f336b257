// The service end to end in its own process space: real sockets, real TLS, a real SQLite file.

#include "ServiceHarness.h"

#include "protocol/Packet.h"
#include "protocol/ServerExchange.h"
#include "service/ServiceContext.h"

#include <QDir>
#include <QJsonDocument>
#include <QSqlError>

namespace {

using load::Bytes;
using testsupport::RunningService;
using testsupport::SpinUntil;

// Gives each test a state folder and settings of its own. A test may change m_config freely, but
// only before it builds its RunningService. Database and RowCount then read the service's SQLite
// file through connections of the test's own, even while the service is running.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { m_config = testsupport::TestConfig(m_dir.path()); }

    QSqlDatabase Database()
    {
        // Qt replaces a connection when its name is added again, which would break copies of it
        // still in use, so each call within a test takes the next number.
        const QString name = QStringLiteral("test-%1").arg(++m_connections);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(m_dir.path()).filePath(QStringLiteral("registrations.sqlite3")));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }

    // COUNT(*) yields one row even for an empty table, so the first cell can be read unchecked as
    // long as the query itself succeeds.
    qint64 RowCount()
    {
        return testsupport::Rows(Database(), "SELECT COUNT(*) FROM registrations")[0][0]
            .toLongLong();
    }

    // Removed with the fixture, after the service, which is a local of the test body, has been
    // destroyed.
    QTemporaryDir m_dir;
    service::ServiceConfig m_config;
    int m_connections = 0;
};

TEST_F(ServiceTest, RegistersOverTcpAndTlsAndKeepsTheWholeRow)
{
    RunningService running(m_config);
    ASSERT_TRUE(running.started());
    std::vector<Bytes> payloads = load::RegistrationPayloads("LDGL", 1);
    // A field in the record's code page: "Zoë" with 0xEB, and the euro sign 0x80.
    const std::string town = "Zo\xEB \x80";
    // The new field goes in front of the existing ones: "TOWN:" takes offsets 0 to 4, the five
    // bytes of the town 5 to 9, and the closing zero byte offset 10. Without that zero the next
    // tag would run into the value.
    Bytes& fields = payloads[2];
    fields.insert(fields.begin(), { 'T', 'O', 'W', 'N', ':' });
    fields.insert(fields.begin() + 5, town.begin(), town.end());
    fields.insert(fields.begin() + 5 + long(town.size()), 0);

    const load::LoadClient::Outcome overTcp = load::RegisterOnce(running.Tcp(), payloads, 10000);
    ASSERT_TRUE(overTcp.ok) << overTcp.error.toStdString();
    const load::LoadClient::Outcome overTls
        = load::RegisterOnce(running.Tls(), load::RegistrationPayloads("LDGL", 2), 10000);
    ASSERT_TRUE(overTls.ok) << overTls.error.toStdString();
    // The TCP registration is finished before the TLS one starts, so it has the lower number and
    // comes first in the ordered rows below.
    EXPECT_GT(overTls.number, overTcp.number);

    const auto rows = testsupport::Rows(Database(),
        "SELECT number, transport, peer, kind, product, headers, fields, hex(raw) FROM "
        "registrations ORDER BY number");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toLongLong(), overTcp.number);
    EXPECT_EQ(rows[0].mid(1, 4), QStringList({ "tcp", "127.0.0.1", "Register", "LDGL" }));
    EXPECT_EQ(rows[1][1], "tls");
    // Headers and fields are stored as JSON lists of [tag, value] pairs in the order received, so
    // they can be checked by position.
    EXPECT_EQ(QJsonDocument::fromJson(rows[0][5].toUtf8()).toVariant().toList().at(1),
        QVariantList({ "PROD", "LDGL" }));
    EXPECT_EQ(QJsonDocument::fromJson(rows[0][6].toUtf8()).toVariant().toList().at(0),
        QVariantList({ "TOWN", QString::fromUtf8("Zo\u00EB \u20AC") }));
    // The raw column holds the payloads joined in sending order, without their framing. SQLite's
    // hex() prints capitals, hence toUpper below.
    Bytes raw;
    for (const Bytes& payload : payloads)
        raw.insert(raw.end(), payload.begin(), payload.end());
    EXPECT_EQ(rows[0][7],
        QByteArray(reinterpret_cast<const char*>(raw.data()), qsizetype(raw.size()))
            .toHex()
            .toUpper());
}

TEST_F(ServiceTest, ARetryWithinTheWindowGetsTheFirstNumberBack)
{
    RunningService running(m_config);
    ASSERT_TRUE(running.started());
    // The retry differs from this one in transport and in its announced kind, yet counts as a
    // duplicate: three exchanges leave two rows.
    const auto first
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("LDGL", 7), 10000);
    // The same registration announced again, as after a reply that never arrived.
    const auto retry = load::RegisterOnce(
        running.Tls(), load::RegistrationPayloads("LDGL", 7, QStringLiteral("Order")), 10000);
    const auto other
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("LDGL", 8), 10000);
    ASSERT_TRUE(first.ok && retry.ok && other.ok);
    EXPECT_EQ(retry.number, first.number);
    EXPECT_NE(other.number, first.number);
    EXPECT_EQ(RowCount(), 2);
    // Stopped first, because the next service works on the same state folder.
    running.Stop();

    // Outside the window the same bytes are a registration of their own.
    m_config.duplicateWindowMs = 0;
    RunningService noWindow(m_config);
    // The earlier rows are still in the file, so this also shows that numbering carries on from
    // them in a new service.
    const auto again
        = load::RegisterOnce(noWindow.Tcp(), load::RegistrationPayloads("LDGL", 7), 10000);
    ASSERT_TRUE(again.ok);
    EXPECT_GT(again.number, other.number) << "numbers only grow";
    EXPECT_EQ(RowCount(), 3);
}

TEST_F(ServiceTest, ManyClientsAtOnceEachGetTheirOwnNumber)
{
    m_config.workers = 3;
    RunningService running(m_config);
    load::RunSettings settings;
    settings.target = running.Tcp();
    settings.clients = 32;
    settings.count = 200;
    const load::RunResult result = load::RunLoad(settings);
    EXPECT_EQ(result.completed, 200) << result.firstError.toStdString();
    std::vector<qint64> numbers = result.numbers;
    // std::unique only finds equal neighbours, so the numbers must be sorted before it can prove
    // that none was given twice.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(RowCount(), 200);
}

// One way for a client to misbehave. Frames are sent first and raw after them; each case below
// fills one and leaves the other empty.
struct BadInput {
    const char* name;
    /// What the client sends after the start packet.
    std::vector<Bytes> frames;
    /// Sent as they are, not framed.
    Bytes raw;
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// bytes of the struct.
void PrintTo(const BadInput& input, std::ostream* os)
{
    *os << input.name;
}

// Frames a payload as a data packet. The last argument is the payload's length plus two, so the 14
// bytes of kType give 16.
Bytes Data(const Bytes& payload)
{
    return ServerExchange::MakeFrame(Packet::kData, payload, std::uint32_t(payload.size() + 2));
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// WithParamInterface rather than TestWithParam, because ServiceTest already brings in
// testing::Test.
class BadInputTest : public ServiceTest, public ::testing::WithParamInterface<BadInput> { };

TEST_P(BadInputTest, StoresNothingAndKeepsServingOthers)
{
    // Short limits, so that a client which merely goes quiet, as in PartialFrame or
    // TwoPacketsOnly, is dropped well within the five seconds allowed below.
    m_config.idleMs = 400;
    m_config.silenceMs = 150;
    m_config.resendLimit = 1;
    RunningService running(m_config);
    testsupport::RawClient bad;
    ASSERT_TRUE(bad.Connect(running.Tcp().port));
    // The service speaks first; the bad bytes are held back until its opening bytes have arrived.
    ASSERT_TRUE(SpinUntil([&] { return bad.received.size() >= 10; }, 5000));
    for (const Bytes& frame : GetParam().frames)
        bad.Send(frame);
    bad.Send(GetParam().raw);
    // Meanwhile a wizard registers as usual.
    const auto good
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("LDGL", 3), 10000);
    EXPECT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_TRUE(SpinUntil([&] { return bad.Closed(); }, 5000)) << "the bad client was dropped";
    // The single row and the single reply belong to the good client, so the bad one left neither.
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(running.service().context().metrics.replied, 1);
}

// The lengths are given because a plain literal would end at its first zero byte: "TYPE:Register"
// is 13 characters and its zero makes 14. The two lists below close with a ZZZZ entry and two
// zeros.
const std::string kType("TYPE:Register\0", 14);
const std::string kHeaders("PROD:LDGL\0ZZZZ::\0\0", 18);
const std::string kFields("LNAM:Smith\0ZZZZ::\0\0", 19);

// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters and digits. FieldsCutShort lacks the closing bytes that kFields has.
INSTANTIATE_TEST_SUITE_P(Frames, BadInputTest,
    ::testing::Values(BadInput { "Garbage", {}, Text("ATDT5551234\r\x01\x00\x7F garbage") },
        BadInput { "LengthOverTheLimit", {}, { 0x01, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 'D' } },
        BadInput { "PartialFrame", {}, { 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 'D', 'x' } },
        BadInput { "BadCheckValue", {},
            [] {
                Bytes frame = Data(Text(kType));
                // One flipped bit in the last byte keeps the frame's length but makes it differ
                // from what was computed.
                frame.back() ^= 1;
                return frame;
            }() },
        BadInput { "UnknownKind",
            { Data(Text(std::string("TYPE:Refund\0", 12))), Data(Text(kHeaders)),
                Data(Text(kFields)) },
            {} },
        BadInput { "FieldsCutShort",
            { Data(Text(kType)), Data(Text(kHeaders)), Data(Text("LNAM:Smi")) }, {} },
        BadInput { "TwoPacketsOnly", { Data(Text(kType)), Data(Text(kHeaders)) }, {} }),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, UnassignedCodePageBytesAreKeptWholeAsControls)
{
    RunningService running(m_config);
    std::vector<Bytes> payloads = load::RegistrationPayloads("LDGL", 4);
    // 0x81 has no character in the code page; it is stored as the control U+0081 instead of being
    // lost or replaced. The raw bytes 41 81 5A stay as sent.
    const std::string odd = "LNAM:A\x81Z";
    payloads[2] = Text(odd + std::string("\0ZZZZ::\0\0", 9));
    const auto outcome = load::RegisterOnce(running.Tcp(), payloads, 10000);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    const auto rows = testsupport::Rows(Database(), "SELECT fields, hex(raw) FROM registrations");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(rows[0][0].toUtf8()).toVariant().toList().at(0),
        QVariantList({ "LNAM", QString::fromUtf8("A\u0081Z") }));
    EXPECT_TRUE(rows[0][1].contains("41815A"));
}

TEST_F(ServiceTest, IdleAndSlowClientsAreDroppedWhileOthersAreServed)
{
    // The slow client sends about every 100 ms, well under the idle limit, so only the limit on
    // the whole exchange can end it. The idle client sends nothing at all.
    m_config.idleMs = 300;
    m_config.exchangeMs = 900;
    RunningService running(m_config);
    testsupport::RawClient idle;
    testsupport::RawClient slow;
    ASSERT_TRUE(idle.Connect(running.Tcp().port));
    ASSERT_TRUE(slow.Connect(running.Tcp().port));
    ASSERT_TRUE(SpinUntil([&] { return slow.received.size() >= 10; }, 5000));
    // One byte at a time, never silent for long enough to be idle.
    const Bytes frame = Data(Text(kType));
    std::size_t sent = 0;
    QElapsedTimer clock;
    clock.start();
    // The frame is longer than the 14 bytes of its payload, so at this pace it needs over 1.4 s
    // and the 900 ms limit strikes first. The ten seconds only keep a failing test from hanging.
    while (!slow.Closed() && sent < frame.size() && clock.elapsed() < 10000) {
        slow.Send({ frame[sent++] });
        // Sets the pace and also runs the event loop, on which the service's listeners in this
        // thread depend.
        SpinUntil([&] { return slow.Closed(); }, 100);
    }
    EXPECT_TRUE(slow.Closed()) << "a byte now and then does not keep a connection forever";
    EXPECT_LT(sent, frame.size());
    EXPECT_TRUE(SpinUntil([&] { return idle.Closed(); }, 5000));
    const auto good
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("LDGL", 5), 10000);
    EXPECT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_GE(running.service().context().metrics.droppedIdle, 1);
    EXPECT_GE(running.service().context().metrics.droppedSlow, 1);
}

TEST_F(ServiceTest, ConnectionsBeyondTheAddressLimitAreRefused)
{
    m_config.perAddressLimit = 2;
    RunningService running(m_config);
    testsupport::RawClient first;
    testsupport::RawClient second;
    testsupport::RawClient third;
    ASSERT_TRUE(first.Connect(running.Tcp().port) && second.Connect(running.Tcp().port));
    // Once the second client has heard from the service, both places are known to be taken before
    // the third tries.
    ASSERT_TRUE(SpinUntil([&] { return second.received.size() >= 10; }, 5000));
    // Connecting still succeeds, since the system completes it before the service decides; the
    // refusal shows as a close afterwards.
    ASSERT_TRUE(third.Connect(running.Tcp().port));
    EXPECT_TRUE(SpinUntil([&] { return third.Closed(); }, 5000));
    first.socket.abort();
    // The place is free only when the service has noticed the abort. Registering sooner could run
    // into the limit again.
    EXPECT_TRUE(
        SpinUntil([&] { return running.service().context().metrics.connectionsOpen == 1; }, 5000));
    const auto good
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("LDGL", 6), 10000);
    EXPECT_TRUE(good.ok) << good.error.toStdString();
}

} // namespace
