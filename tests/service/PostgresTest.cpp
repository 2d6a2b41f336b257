// The service on a PostgreSQL cluster of the test's own: two instances share it, and it goes
// away and comes back under them.

#include "PostgresSuite.h"
#include "ServiceHarness.h"

#include "service/ServiceContext.h"

#include <QSqlError>

namespace {

using testsupport::RunningService;

// Each test gets its own folder and configuration but shares the suite's cluster, so rows from an
// earlier test are still there. That is why the tests compare RowCount with a value taken
// beforehand and never with a fixed total.
class PostgresTest : public testsupport::PostgresSuite {
protected:
    void SetUp() override
    {
        PostgresSuite::SetUp();
        m_config = testsupport::TestConfig(m_dir.path());
        // A skip in the base SetUp returns only from that function, so this body still runs when
        // no cluster could be made and must not dereference a null s_cluster.
        if (s_cluster)
            m_config.database = s_cluster->Address();
    }

    qint64 RowCount()
    {
        QSqlDatabase db = OpenCluster(QStringLiteral("check"));
        const qint64 count
            = testsupport::Rows(db, "SELECT COUNT(*) FROM registrations")[0][0].toLongLong();
        db.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the handle
        // is emptied first. Removing the name lets the next call open "check" afresh.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return count;
    }

    QTemporaryDir m_dir;
    service::ServiceConfig m_config;
};

TEST_F(PostgresTest, TwoInstancesShareNumbersAndRecogniseEachOthersRetries)
{
    RunningService first(m_config);
    RunningService second(m_config);
    ASSERT_TRUE(first.started() && second.started());
    const qint64 before = RowCount();
    const auto a = load::RegisterOnce(first.Tcp(), load::RegistrationPayloads("LDGL", 1), 10000);
    const auto retry
        = load::RegisterOnce(second.Tls(), load::RegistrationPayloads("LDGL", 1), 10000);
    const auto b = load::RegisterOnce(second.Tcp(), load::RegistrationPayloads("LDGL", 2), 10000);
    ASSERT_TRUE(a.ok && retry.ok && b.ok) << a.error.toStdString() << retry.error.toStdString();
    EXPECT_EQ(retry.number, a.number) << "a retry that lands on the other instance";
    EXPECT_GT(b.number, a.number);

    // Both at once, many clients each: every number once.
    load::RunSettings settings;
    settings.clients = 16;
    settings.count = 100;
    // The two runs start 1000 serials apart with 100 registrations each, so neither repeats the
    // other's payloads and is answered as a retry.
    settings.firstSerial = 1000;
    settings.target = first.Tcp();
    const load::RunResult one = load::RunLoad(settings);
    settings.firstSerial = 2000;
    settings.target = second.Tcp();
    const load::RunResult two = load::RunLoad(settings);
    EXPECT_EQ(one.completed + two.completed, 200);
    std::vector<qint64> numbers = one.numbers;
    numbers.insert(numbers.end(), two.numbers.begin(), two.numbers.end());
    std::sort(numbers.begin(), numbers.end());
    // std::unique compares only neighbours, hence the sort before it; it returns the end only if
    // no number occurs twice.
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // 202 is the 200 of the two runs plus a and b; the retry adds no row.
    EXPECT_EQ(RowCount(), before + 202);
}

TEST_F(PostgresTest, ALostDatabaseGivesNoReplyAndTheServiceReconnectsByItself)
{
    RunningService running(m_config);
    ASSERT_TRUE(running.started());
    const auto payloads = load::RegistrationPayloads("LDGL", 50);
    QString error;
    ASSERT_TRUE(s_cluster->Stop(error)) << error.toStdString();
    const auto refused = load::RegisterOnce(running.Tcp(), payloads, 10000);
    EXPECT_FALSE(refused.ok) << "no reply for what was not committed";
    EXPECT_TRUE(refused.replyPayload.empty());
    ASSERT_TRUE(s_cluster->Start(error)) << error.toStdString();
    // Counting needs a running database, so it comes after Start, yet before the retry whose
    // single row is checked below.
    const qint64 before = RowCount();
    // The retry succeeds without a restart, once the writer has opened the database again.
    load::LoadClient::Outcome retried;
    for (int attempt = 0; attempt < 10 && !retried.ok; ++attempt)
        retried = load::RegisterOnce(running.Tcp(), payloads, 10000);
    EXPECT_TRUE(retried.ok) << retried.error.toStdString();
    EXPECT_EQ(RowCount(), before + 1);
    EXPECT_GE(running.service().context().metrics.connectionsTotal, 2);
}

} // namespace
