// Clients that misbehave on the wire: they vanish after any byte of the exchange, stall, or
// flood the service from one address. The service keeps every registration whole and once,
// frees what they held, and serves the others.

#include "FaultHarness.h"
#include "ServiceHarness.h"

#include "brevant-load/Audit.h"
#include "service/ServiceContext.h"

#include <QDateTime>
#include <QDir>
#include <QTcpSocket>

#include <map>

namespace {

using load::LoadClient;
using testsupport::RunningService;
using testsupport::SpinUntil;

class FaultNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { m_config = testsupport::TestConfig(m_dir.path()); }

    QString File() const { return m_dir.filePath(QStringLiteral("registrations.sqlite3")); }

    QTemporaryDir m_dir;
    service::ServiceConfig m_config;
};

/// Runs the clients at once and waits for all of them.
std::vector<LoadClient::Outcome> RunAll(std::vector<std::unique_ptr<LoadClient>>& clients)
{
    std::vector<LoadClient::Outcome> outcomes(clients.size());
    std::size_t done = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        QObject::connect(clients[i].get(), &LoadClient::Finished,
            [&outcomes, &done, i](const LoadClient::Outcome& outcome) {
                outcomes[i] = outcome;
                ++done;
            });
        clients[i]->Begin();
    }
    EXPECT_TRUE(SpinUntil([&] { return done == clients.size(); }, 30000));
    return outcomes;
}

class FaultVanishTest : public FaultNetworkTest, public ::testing::WithParamInterface<bool> { };

TEST_P(FaultVanishTest, AClientThatVanishesAfterAnyByteLeavesAWholeRowOrNone)
{
    RunningService running(m_config);
    ASSERT_TRUE(running.started());
    const QString product = QStringLiteral("FLTS");
    // Over TLS the positions are those of the bytes inside the encryption.
    const load::Target target = GetParam() ? running.Tls() : running.Tcp();
    // One whole exchange shows where each direction's bytes fall; the serials all have as many
    // digits, so every registration is as long.
    const qint64 first = 1000;
    const LoadClient::Outcome whole
        = load::RegisterOnce(target, load::RegistrationPayloads(product, first), 10000);
    ASSERT_TRUE(whole.ok) << whole.error.toStdString();
    ASSERT_GT(whole.lastDataEndWritten, 0);

    // Serial first + 1 + k: vanishes after writing k bytes; then one per byte read.
    std::vector<std::unique_ptr<LoadClient>> clients;
    std::vector<bool> expectRow;
    for (qint64 k = 0; k < whole.bytesWritten; ++k) {
        clients.push_back(std::make_unique<LoadClient>(
            target, load::RegistrationPayloads(product, first + 1 + qint64(clients.size()))));
        clients.back()->SetVanishAfter(k);
        expectRow.push_back(k >= whole.lastDataEndWritten);
    }
    for (qint64 k = 0; k < whole.bytesRead; ++k) {
        clients.push_back(std::make_unique<LoadClient>(
            target, load::RegistrationPayloads(product, first + 1 + qint64(clients.size()))));
        clients.back()->SetVanishAfterReading(k);
        expectRow.push_back(k >= whole.lastDataSentAtRead);
    }
    const std::vector<LoadClient::Outcome> vanished = RunAll(clients);
    EXPECT_TRUE(std::none_of(vanished.begin(), vanished.end(),
        [](const LoadClient::Outcome& outcome) { return outcome.ok; }));
    // The service settles what the vanished left in the store before it is asked again.
    EXPECT_TRUE(
        SpinUntil([&] { return running.service().context().metrics.connectionsOpen == 0; }, 10000));

    std::map<qint64, qint64> before;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "vanish");
        db.setDatabaseName(File());
        ASSERT_TRUE(db.open());
        for (const QStringList& row :
            testsupport::Rows(db, "SELECT hex(raw), number FROM registrations")) {
            before[load::SerialInRaw(QByteArray::fromHex(row[0].toLatin1()))] = row[1].toLongLong();
        }
    }
    QSqlDatabase::removeDatabase("vanish");
    int mismatches = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const bool stored = before.count(first + 1 + qint64(i)) > 0;
        if (stored != expectRow[i]) {
            ++mismatches;
            ADD_FAILURE() << "client " << i << " (written " << vanished[i].bytesWritten << ", read "
                          << vanished[i].bytesRead << ") row " << stored;
        }
    }

    // Each user tries again; the ones already stored get their first number back.
    std::vector<load::Acknowledged> acknowledged { { first, whole.number, 0 } };
    std::vector<std::unique_ptr<LoadClient>> retries;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        retries.push_back(std::make_unique<LoadClient>(
            target, load::RegistrationPayloads(product, first + 1 + qint64(i))));
    }
    const qint64 began = QDateTime::currentMSecsSinceEpoch();
    const std::vector<LoadClient::Outcome> retried = RunAll(retries);
    int sameNumber = 0;
    for (std::size_t i = 0; i < retries.size(); ++i) {
        const qint64 serial = first + 1 + qint64(i);
        ASSERT_TRUE(retried[i].ok) << retried[i].error.toStdString();
        acknowledged.push_back({ serial, retried[i].number, 0, began });
        if (before.count(serial) > 0 && before[serial] == retried[i].number)
            ++sameNumber;
    }
    running.Stop();
    const load::AuditCounts counts = load::AuditDatabase(File(), product, acknowledged);
    testsupport::PrintCounts(
        QStringLiteral("vanishing clients over ") + (GetParam() ? "TLS" : "TCP"),
        QStringLiteral("positions %1 (written %2, read %3) stored before the retry %4 "
                       "retries given their first number %5 ")
                .arg(clients.size())
                .arg(whole.bytesWritten)
                .arg(whole.bytesRead)
                .arg(before.size() - 1)
                .arg(sameNumber)
            + counts.Line());
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(sameNumber, int(before.size()) - 1);
    EXPECT_EQ(counts.retriesRecognised, sameNumber);
    EXPECT_TRUE(counts.Sound()) << counts.Line().toStdString();
    EXPECT_EQ(counts.stored, qint64(clients.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, FaultVanishTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tls" : "Tcp"; });

/// A connection that says nothing, or a part of a frame, and then nothing more.
struct Staller {
    QTcpSocket socket;
    bool Open(quint16 port, const QByteArray& first)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(first);
        return socket.flush() || first.isEmpty();
    }
    bool Closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

TEST_F(FaultNetworkTest, StalledClientsAreTimedOutAndTheirSlotsServeOthers)
{
    m_config.perAddressLimit = 3;
    m_config.idleMs = 400;
    m_config.exchangeMs = 5000;
    RunningService running(m_config);
    ASSERT_TRUE(running.started());
    const service::Metrics& metrics = running.service().context().metrics;
    // Silent from the start, half a frame, and a whole frame header without its body.
    const QByteArray starts[] = { QByteArray(), QByteArray("\x01\x00\x00", 3),
        QByteArray("\x01\x00\x00\x00\x10\x01", 6) };
    Staller stalled[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(stalled[i].Open(running.Tcp().port, starts[i]));
    ASSERT_TRUE(SpinUntil([&] { return metrics.connectionsOpen == 3; }, 5000));

    // At the limit a newcomer is turned away...
    const LoadClient::Outcome refused
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("FLTS", 1), 5000);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(metrics.refusedByLimit, 1);
    // ...until the time-outs free the stalled clients' slots.
    EXPECT_TRUE(SpinUntil(
        [&] { return stalled[0].Closed() && stalled[1].Closed() && stalled[2].Closed(); }, 5000));
    const LoadClient::Outcome served
        = load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("FLTS", 1), 5000);
    EXPECT_TRUE(served.ok) << served.error.toStdString();
    testsupport::PrintCounts(QStringLiteral("stalled clients"),
        QStringLiteral("stalled 3 refused at the limit %1 dropped idle %2 served after %3")
            .arg(metrics.refusedByLimit)
            .arg(metrics.droppedIdle)
            .arg(served.ok ? 1 : 0));
    EXPECT_EQ(metrics.droppedIdle, 3);
}

TEST_F(FaultNetworkTest, AFloodFromOneAddressIsHeldToItsLimitAndOthersAreServed)
{
    const int limit = 8;
    const int flood = testsupport::SoakOr(200, 2000);
    m_config.perAddressLimit = limit;
    m_config.idleMs = 60000;
    m_config.exchangeMs = 60000;
    RunningService running(m_config);
    ASSERT_TRUE(running.started());
    const service::Metrics& metrics = running.service().context().metrics;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < flood; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), running.Tcp().port);
    }
    EXPECT_TRUE(SpinUntil([&] { return metrics.refusedByLimit >= flood - limit; }, 30000));
    // Another machine, as loopback's other addresses stand for one, still registers.
    load::Target other = running.Tcp();
    other.source = QStringLiteral("127.0.0.2");
    const LoadClient::Outcome served
        = load::RegisterOnce(other, load::RegistrationPayloads("FLTS", 1), 10000);
    EXPECT_TRUE(served.ok) << served.error.toStdString();
    // The refused see their end once this loop has read it.
    auto held = [&] {
        return int(std::count_if(sockets.begin(), sockets.end(),
            [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
    };
    SpinUntil([&] { return held() <= limit; }, 10000);
    testsupport::PrintCounts(QStringLiteral("connection flood"),
        QStringLiteral("flood %1 limit %2 refused %3 still open %4 other address served %5")
            .arg(flood)
            .arg(limit)
            .arg(metrics.refusedByLimit)
            .arg(held())
            .arg(served.ok ? 1 : 0));
    EXPECT_EQ(metrics.refusedByLimit, flood - limit);
    EXPECT_EQ(held(), limit);
    sockets.clear();
    // Once the flood is gone its address is served again.
    EXPECT_TRUE(SpinUntil([&] { return metrics.connectionsOpen == 0; }, 10000));
    EXPECT_TRUE(load::RegisterOnce(running.Tcp(), load::RegistrationPayloads("FLTS", 2), 10000).ok);
}

} // namespace
