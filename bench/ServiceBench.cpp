// brevant-service under load from brevant-load's clients: registrations per second at 1, 64
// and 1,024 clients against the database's own rate for a durable single-row insert, the
// reply's latency at half the peak, and the memory an idle connection costs. Each figure is a
// ratio against a baseline measured in the same run; the program exits 1 when one misses.

#include "Goals.h"
#include "PrivatePostgres.h"
#include "ServiceChild.h"
#include "brevant-load/LoadRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRunMs = 5000;
std::vector<bench::Figure> g_figures;

/// Throughput as time per registration, so that the table's ratio is at most its goal: at
/// least half the database's own rate is at most twice its time per insert.
void Throughput(const std::string& name, const load::RunResult& result, double limitPerSecond)
{
    const double perRegistration = result.completed > 0 && result.failed == 0
        ? result.seconds * 1000 / double(result.completed)
        : 0;
    g_figures.push_back(
        { name, perRegistration, limitPerSecond > 0 ? 1000 / limitPerSecond : 0, "ms/reg", 2.0 });
}

/// A brevant-service process of the benchmark's own, with four workers.
class ServiceProcess : public testsupport::ServiceChild {
public:
    explicit ServiceProcess(const QStringList& extra)
        : ServiceChild(QStringList { "--workers", "4" } + extra)
    {
    }
    load::Target Target() const
    {
        load::Target target;
        target.port = tcpPort();
        return target;
    }
};

using testsupport::ResidentKiB;

/// Durable single-row insert transactions from one client for the time, in rows a second: the
/// limit of the disk and the database.
double SqliteInsertRate(const QString& folder)
{
    double rate = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "baseline");
        db.setDatabaseName(QDir(folder).filePath("baseline.sqlite3"));
        if (!db.open())
            return 0;
        QSqlQuery query(db);
        query.exec("PRAGMA journal_mode=WAL");
        query.exec("PRAGMA synchronous=FULL");
        query.exec("CREATE TABLE rows (number INTEGER PRIMARY KEY AUTOINCREMENT, received TEXT, "
                   "fields TEXT, raw BLOB)");
        QSqlQuery insert(db);
        insert.prepare("INSERT INTO rows (received, fields, raw) VALUES (?, ?, ?)");
        const QByteArray raw(160, 'x');
        QElapsedTimer clock;
        clock.start();
        qint64 rows = 0;
        while (clock.elapsed() < kRunMs / 2) {
            query.exec("BEGIN IMMEDIATE");
            insert.addBindValue(QStringLiteral("2026-12-30T00:00:00.000Z"));
            insert.addBindValue(QString::number(rows));
            insert.addBindValue(raw);
            insert.exec();
            query.exec("COMMIT");
            ++rows;
        }
        rate = rows / (clock.nsecsElapsed() / 1e9);
    }
    QSqlDatabase::removeDatabase("baseline");
    return rate;
}

load::RunResult Load(const load::Target& target, int clients, qint64 first, double rate = 0)
{
    load::RunSettings settings;
    settings.target = target;
    settings.clients = clients;
    settings.count = 1000000;
    settings.limitMs = kRunMs;
    settings.rate = rate;
    settings.firstSerial = first;
    return load::RunLoad(settings);
}

void BM_SqliteThroughput(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ServiceProcess service({});
        if (!service.started()) {
            state.SkipWithError("the service did not start");
            return;
        }
        const double limit = SqliteInsertRate(service.stateDir());
        const load::RunResult result = Load(service.Target(), clients, 0);
        state.counters["registrations_per_s"] = result.Rate();
        state.counters["sqlite_inserts_per_s"] = limit;
        state.counters["failed"] = double(result.failed);
        Throughput("service on SQLite, " + std::to_string(clients) + " clients, vs one-row commit",
            result, limit);
    }
}
BENCHMARK(BM_SqliteThroughput)->Arg(1)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kSecond);

/// pgbench's rate for the same single-row insert, one transaction each, at that concurrency.
double PgbenchRate(const testsupport::PrivatePostgres& cluster, int clients, const QString& folder)
{
    QFile script(QDir(folder).filePath("insert.sql"));
    if (!script.open(QIODevice::WriteOnly))
        return 0;
    script.write("INSERT INTO bench_rows (received, fields, raw) VALUES "
                 "('2026-12-30T00:00:00.000Z', 'x', decode(repeat('78', 160), 'hex'));\n");
    script.close();
    QProcess psql;
    psql.start(cluster.BinDir() + "/psql",
        { "-h", "127.0.0.1", "-p", QString::number(cluster.port()), "-U", "postgres", "-c",
            "CREATE TABLE IF NOT EXISTS bench_rows (number BIGINT GENERATED ALWAYS AS IDENTITY "
            "PRIMARY KEY, received TEXT, fields TEXT, raw BYTEA)" });
    psql.waitForFinished(30000);
    QProcess pgbench;
    pgbench.start(cluster.BinDir() + "/pgbench",
        { "-n", "-h", "127.0.0.1", "-p", QString::number(cluster.port()), "-U", "postgres", "-f",
            script.fileName(), "-c", QString::number(clients), "-j",
            QString::number(std::min(clients, 4)), "-T", QString::number(kRunMs / 2000),
            "postgres" });
    pgbench.waitForFinished(60000);
    const QString out = QString::fromUtf8(pgbench.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("tps = "));
    return at < 0 ? 0 : out.mid(at + 6).section(u' ', 0, 0).toDouble();
}

void BM_PostgresThroughput(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    testsupport::PrivatePostgres cluster;
    QString error;
    if (!cluster.Create(error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    QTemporaryDir folder;
    for (auto _ : state) {
        // The server takes at most 100 connections: beyond that pgbench runs its 90.
        const double limit = PgbenchRate(cluster, std::min(clients, 90), folder.path());
        ServiceProcess service({ "--database", cluster.Address() });
        const load::RunResult result = Load(service.Target(), clients, 0);
        state.counters["registrations_per_s"] = result.Rate();
        state.counters["pgbench_tps"] = limit;
        state.counters["failed"] = double(result.failed);
        Throughput("service on PostgreSQL, " + std::to_string(clients) + " clients, vs pgbench",
            result, limit);
    }
}
BENCHMARK(BM_PostgresThroughput)
    ->Arg(1)
    ->Arg(64)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_LatencyAtHalfPeak(benchmark::State& state)
{
    for (auto _ : state) {
        ServiceProcess service({});
        const load::RunResult peak = Load(service.Target(), 64, 0);
        const load::RunResult half = Load(service.Target(), 64, 10000000, peak.Rate() / 2);
        state.counters["peak_per_s"] = peak.Rate();
        state.counters["offered_per_s"] = half.Rate();
        state.counters["p50_ms"] = half.Percentile(0.5) / 1000.0;
        state.counters["p99_ms"] = half.Percentile(0.99) / 1000.0;
        // The goal is the fixed bound of 50 ms; the median is shown against it too.
        const bool whole = half.failed == 0 && half.completed > 0;
        g_figures.push_back({ "reply p99 at half the peak, vs 50 ms",
            whole ? half.Percentile(0.99) / 1000.0 : 0, 50, "ms", 0.999 });
        g_figures.push_back({ "reply p50 at half the peak, vs 50 ms",
            whole ? half.Percentile(0.5) / 1000.0 : 0, 50, "ms", 0.999 });
    }
}
BENCHMARK(BM_LatencyAtHalfPeak)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MemoryPerIdleConnection(benchmark::State& state)
{
    constexpr int kConnections = 2000;
    for (auto _ : state) {
        ServiceProcess service({ "--idle-timeout", "10m", "--start-delay", "10m" });
        const qint64 before = ResidentKiB(service.pid());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < kConnections; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost("127.0.0.1", service.Target().port);
            sockets.push_back(std::move(socket));
        }
        for (auto& socket : sockets)
            socket->waitForConnected(5000);
        // Let the workers take every connection over.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const qint64 after = ResidentKiB(service.pid());
        const double perConnection = (after - before) * 1024.0 / kConnections;
        state.counters["bytes_per_connection"] = perConnection;
        state.counters["baseline_rss_kib"] = double(before);
        g_figures.push_back(
            { "memory per idle connection, vs 64 KB", perConnection / 1024, 64, "KB", 0.999 });
    }
}
BENCHMARK(BM_MemoryPerIdleConnection)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.empty())
        g_figures.push_back({ "a benchmark of the service that could not run", 0, 0, "", 0 });
    return bench::Report(g_figures);
}
