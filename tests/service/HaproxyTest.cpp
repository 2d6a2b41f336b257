// Three service instances on one private PostgreSQL behind a private HAProxy: numbers stay
// unique across them, a retry on another instance is recognised, and one killed under load
// loses nothing that a client saw acknowledged. The sample configuration that the README and
// the manual give vendors is one and the same, and HAProxy takes it.

#include "PostgresSuite.h"
#include "PrivateHaproxy.h"
#include "ServiceChild.h"
#include "ServiceHarness.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

using testsupport::ServiceChild;

constexpr int kInstances = 3;

// Each test gets its own instances and proxy. Load goes to m_target, the proxy's port, while
// Metric asks one instance directly; the index in m_instances is also the order in which the proxy
// is given its servers.
class HaproxyTest : public testsupport::PostgresSuite {
protected:
    void SetUp() override
    {
        PostgresSuite::SetUp();
        // GTEST_SKIP in the base class returns only from the base's SetUp, so this one has to stop
        // by itself.
        if (IsSkipped())
            return;
        if (testsupport::PrivateHaproxy::Program().isEmpty())
            GTEST_SKIP() << "haproxy is not installed";
        std::vector<testsupport::PrivateHaproxy::Instance> ports;
        for (int i = 0; i < kInstances; ++i) {
            m_instances.push_back(std::make_unique<ServiceChild>(
                QStringList { "--database", s_cluster->Address(), "--workers", "2" }));
            ASSERT_TRUE(m_instances.back()->started());
            ports.push_back({ m_instances.back()->tcpPort(), m_instances.back()->statusPort() });
        }
        QString error;
        // The proxy comes last, because it needs the ports that the started instances report.
        ASSERT_TRUE(m_haproxy.Start(ports, error)) << error.toStdString();
        m_target.port = m_haproxy.port();
    }

    /// Number and the serial in the last name of each stored row of a product.
    std::vector<std::pair<qint64, QString>> StoredRows(const QString& product)
    {
        std::vector<std::pair<qint64, QString>> rows;
        {
            // The inner block ends db before removeDatabase, and the removal frees the connection
            // name for the next call.
            QSqlDatabase db = OpenCluster(QStringLiteral("check"));
            for (const QStringList& row : testsupport::Rows(db,
                     QStringLiteral("SELECT number, digest FROM registrations WHERE product = '%1'")
                         .arg(product)))
                rows.emplace_back(row[0].toLongLong(), row[1]);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }

    // instance is an index below kInstances, and that instance must still be running to answer.
    qint64 Metric(int instance, const QByteArray& name)
    {
        return testsupport::MetricValue(
            testsupport::HttpGet(m_instances[instance]->statusPort(), "/metrics"), name);
    }

    std::vector<std::unique_ptr<ServiceChild>> m_instances;
    testsupport::PrivateHaproxy m_haproxy;
    load::Target m_target;
};

TEST_F(HaproxyTest, NumbersAreUniqueAcrossInstancesAndARetryOnAnotherIsRecognised)
{
    load::RunSettings settings;
    settings.target = m_target;
    settings.product = QStringLiteral("HAUN");
    settings.clients = 24;
    settings.count = 300;
    const load::RunResult result = load::RunLoad(settings);
    ASSERT_EQ(result.completed, 300) << result.firstError.toStdString();
    std::set<qint64> numbers(result.numbers.begin(), result.numbers.end());
    EXPECT_EQ(numbers.size(), 300u);
    EXPECT_EQ(StoredRows(QStringLiteral("HAUN")).size(), 300u);
    // A count above 0 on each shows that the proxy spread the load; one instance storing all 300
    // would pass the checks above.
    for (int i = 0; i < kInstances; ++i)
        EXPECT_GT(Metric(i, "brevant_registrations_stored_total"), 0) << "instance " << i;

    // Round robin sends each attempt of one registration to the next instance.
    const auto payloads = load::RegistrationPayloads(QStringLiteral("HARE"), 1);
    std::vector<qint64> answered;
    for (int attempt = 0; attempt < kInstances; ++attempt) {
        const auto outcome = load::RegisterOnce(m_target, payloads, 10000);
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        answered.push_back(outcome.number);
    }
    EXPECT_EQ(answered, std::vector<qint64>(kInstances, answered[0]));
    EXPECT_EQ(StoredRows(QStringLiteral("HARE")).size(), 1u);
    // The first attempt is stored by one instance and each of the other two counts one duplicate:
    // 0 + 1 + 1 = 2. The counter runs from the instance's start, so == 1 also needs the load above
    // to have left it at 0.
    int recognising = 0;
    for (int i = 0; i < kInstances; ++i)
        recognising += Metric(i, "brevant_registrations_duplicate_total") == 1 ? 1 : 0;
    EXPECT_EQ(recognising, kInstances - 1) << "each retry recognised by another instance";
}

TEST_F(HaproxyTest, OneRegistrationSentByManyAtOnceIsStoredOnce)
{
    // Every instance and every writer of each gets copies at the same moment; some share a
    // batch, others race in other transactions.
    constexpr int kCopies = 30;
    const auto payloads = load::RegistrationPayloads(QStringLiteral("HACC"), 7);
    std::vector<std::unique_ptr<load::LoadClient>> clients;
    std::vector<load::LoadClient::Outcome> outcomes;
    for (int i = 0; i < kCopies; ++i) {
        clients.push_back(std::make_unique<load::LoadClient>(m_target, payloads));
        QObject::connect(clients.back().get(), &load::LoadClient::Finished,
            [&outcomes](const load::LoadClient::Outcome& outcome) { outcomes.push_back(outcome); });
    }
    // Started in a loop of their own, once all are connected, so that the attempts overlap.
    for (auto& client : clients)
        client->Begin();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return outcomes.size() == kCopies; }, 20000));
    std::set<qint64> numbers;
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        numbers.insert(outcome.number);
    }
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(StoredRows(QStringLiteral("HACC")).size(), 1u);
}

TEST_F(HaproxyTest, AnInstanceKilledUnderLoadIsTakenOutAndNothingAcknowledgedIsLost)
{
    constexpr qint64 kCount = 3000;
    load::RunSettings settings;
    settings.target = m_target;
    settings.product = QStringLiteral("HAKL");
    settings.clients = 32;
    settings.count = kCount;
    settings.retries = 5;
    settings.clientTimeoutMs = 10000;
    bool killed = false;
    // The flag makes the kill happen once, at 1000 of 3000 completed, with most of the load still
    // to come.
    settings.onCompleted = [&](qint64 completed) {
        if (!killed && completed >= kCount / 3) {
            killed = true;
            m_instances[1]->Kill();
        }
    };
    const load::RunResult result = load::RunLoad(settings);
    ASSERT_TRUE(killed);
    EXPECT_TRUE(m_haproxy.AwaitUp(kInstances - 1, 10000)) << "the killed instance is taken out";
    // Entry 1 is the instance killed above. Only the first four characters are compared, as
    // HAProxy can put more after DOWN, such as a check count.
    EXPECT_EQ(m_haproxy.States().at(1).left(4).toStdString(), "DOWN");

    const auto rows = StoredRows(QStringLiteral("HAKL"));
    std::map<qint64, QString> digestOf;
    std::map<QString, int> copies;
    for (const auto& [number, digest] : rows) {
        digestOf[number] = digest;
        ++copies[digest];
    }
    qint64 lost = 0;
    std::map<qint64, QString> serialDigest;
    // numbers and serials run in parallel: entry i is the number that serial i was given. A number
    // without a row was acknowledged but not stored.
    for (std::size_t i = 0; i < result.numbers.size(); ++i) {
        const auto found = digestOf.find(result.numbers[i]);
        if (found == digestOf.end())
            ++lost;
        else
            serialDigest[result.serials[i]] = found->second;
    }
    // A digest in one row adds 0, one in three rows adds 2.
    qint64 duplicated = 0;
    for (const auto& [digest, count] : copies)
        duplicated += count - 1;
    std::printf("haproxy kill: acknowledged %lld stored %zu lost %lld duplicated %lld retried %lld "
                "failed %lld\n",
        static_cast<long long>(result.completed), rows.size(), static_cast<long long>(lost),
        static_cast<long long>(duplicated), static_cast<long long>(result.retried),
        static_cast<long long>(result.failed));
    EXPECT_EQ(result.completed, kCount) << "every client's retries succeed";
    EXPECT_EQ(result.failed, 0) << result.firstError.toStdString();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    // Each acknowledged serial is its own stored row: no two serials share one.
    std::set<QString> distinct;
    // Had two serials been given one number, both would map to the same digest and leave 2999
    // distinct instead of 3000.
    for (const auto& [serial, digest] : serialDigest)
        distinct.insert(digest);
    EXPECT_EQ(distinct.size(), std::size_t(result.completed));
}

/// The text between the first line that is start and the next that is end, both left out.
QString Between(const QString& text, const QString& start, const QString& end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    // The search starts behind start, because start may contain end: the README's opening marker
    // itself begins with the fence that closes the block. A missing marker gives an empty string.
    const qsizetype to = text.indexOf(end, from + start.size());
    return to < 0 ? QString() : text.mid(from + start.size(), to - from - start.size());
}

// An unreadable file gives an empty string, which Between passes on as empty and the test's ASSERT
// on the README catches.
QString SourceText(const char* path)
{
    QFile file(QStringLiteral(BREVANT_SOURCE_DIR "/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(HaproxySampleTest, TheReadmeAndTheManualGiveOneConfigurationThatHaproxyTakes)
{
    if (testsupport::PrivateHaproxy::Program().isEmpty())
        GTEST_SKIP() << "haproxy is not installed";
    // The marker takes the global line with it, so the line is put back when the sample is written
    // out below.
    const QString readme = Between(SourceText("README.md"), "```\nglobal\n", "```\n");
    const QString manual
        = Between(SourceText("packaging/man/brevant-service.8"), ".nf\n.RS\nglobal\n", ".RE\n");
    // Checking the README alone is enough, since the manual must then equal it. The comparison is
    // of raw source, so the manual's text may hold no roff escape that the README lacks.
    ASSERT_FALSE(readme.isEmpty());
    EXPECT_EQ(readme.toStdString(), manual.toStdString());
    QTemporaryDir dir;
    QFile config(dir.filePath("haproxy.cfg"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(("global\n" + readme).toUtf8());
    // Closing flushes the text to disk before haproxy opens it.
    config.close();
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    // -c makes haproxy check the configuration and exit without serving; the merged channels put
    // its messages into the failure text.
    check.start(testsupport::PrivateHaproxy::Program(), { "-c", "-f", config.fileName() });
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

} // namespace
