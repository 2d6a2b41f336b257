// brevant-service under load from brevant-load's clients: registrations per second at 1, 64
// and 1,024 clients against the database's own rate for a durable single-row insert, the
// reply's latency at half the peak, and the memory an idle connection costs. Each figure is a
// ratio against a baseline measured in the same run; the program exits 1 when one misses.

#include "Goals.h"
#include "PrivateHaproxy.h"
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
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

namespace {

constexpr int kRunMs = 5000;
constexpr int kScalingClients = 64;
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

/// One registration's row as the service inserts it, in its own table with its indexes: the
/// baselines insert the same row, so they differ from the service by the exchange alone.
const char* const kRowColumns
    = "INSERT INTO registrations (received, transport, peer, kind, product, headers, fields, raw, "
      "digest) VALUES ";
const char* const kRowHeaders = "[[\"MFGR\",\"VRMT\"],[\"PROD\",\"LDGL\"],[\"VERS\",\"0550\"]]";
const char* const kRowFields = "[[\"FNAM\",\"Ann\"],[\"LNAM\",\"Load 1\"],"
                               "[\"CITY\",\"Seattle\"],[\"EMAL\",\"ann1@example.com\"]]";

/// The service's schema in a database of its own, made by the service itself.
bool MakeSchema(const QString& address)
{
    QProcess stats;
    stats.setStandardOutputFile(QProcess::nullDevice());
    stats.start(QStringLiteral(BREVANT_SERVICE_PROGRAM), { "stats", "--database", address });
    return stats.waitForFinished(60000) && stats.exitStatus() == QProcess::NormalExit
        && stats.exitCode() == 0;
}

/// Durable single-row insert transactions from one client for the time, in rows a second: the
/// limit of the disk and the database. The same pragmas, table and row as the service's.
double SqliteInsertRate(const QString& folder)
{
    const QString path = QDir(folder).filePath("baseline.sqlite3");
    if (!MakeSchema("sqlite://" + path))
        return 0;
    double rate = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "baseline");
        db.setDatabaseName(path);
        if (!db.open())
            return 0;
        QSqlQuery query(db);
        query.exec("PRAGMA journal_mode=WAL");
        query.exec("PRAGMA synchronous=FULL");
        QSqlQuery insert(db);
        insert.prepare(QLatin1String(kRowColumns)
            + QLatin1String(
                "(?, 'tcp', '127.0.0.1', 'Register', 'LDGL', ?, ?, ?, ?) RETURNING number"));
        const QByteArray raw(150, 'x');
        QElapsedTimer clock;
        clock.start();
        qint64 rows = 0;
        bool inserted = true;
        while (inserted && clock.elapsed() < kRunMs / 2) {
            query.exec("BEGIN IMMEDIATE");
            insert.addBindValue(QStringLiteral("2026-12-30T00:00:00.000Z"));
            insert.addBindValue(QLatin1String(kRowHeaders));
            insert.addBindValue(QLatin1String(kRowFields));
            insert.addBindValue(raw);
            insert.addBindValue(QString::number(rows, 16).rightJustified(64, u'0'));
            inserted = insert.exec() && insert.next();
            insert.finish();
            query.exec("COMMIT");
            ++rows;
        }
        // A baseline that could not insert is no limit to compare with.
        rate = inserted ? rows / (clock.nsecsElapsed() / 1e9) : 0;
    }
    QSqlDatabase::removeDatabase("baseline");
    return rate;
}

/// The service's own account of its commits since it started, from its status port: the
/// mean time of one commit and the registrations one commit carried.
void CommitCounters(benchmark::State& state, const testsupport::ServiceChild& service)
{
    const QByteArray metrics = testsupport::HttpGet(service.statusPort(), "/metrics");
    auto value = [&metrics](const QByteArray& name) {
        for (const QByteArray& line : metrics.split('\n')) {
            if (line.startsWith(name + ' '))
                return line.mid(name.size() + 1).trimmed().toDouble();
        }
        return 0.0;
    };
    const double commits = value("brevant_commit_seconds_count");
    if (commits <= 0)
        return;
    state.counters["commit_ms"] = value("brevant_commit_seconds_sum") * 1000 / commits;
    state.counters["registrations_per_commit"]
        = (value("brevant_registrations_stored_total")
              + value("brevant_registrations_duplicate_total"))
        / commits;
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
    // The clients' own processor time must not be what limits the service.
    settings.threads = std::min(clients, 4);
    return load::RunLoad(settings);
}

std::vector<qint64> PostgresProcesses(int port);
double ProcessorSeconds(const std::vector<qint64>& pids);
double OwnProcessorSeconds();

/// The load on the service, with the processor time each part used meanwhile, in cores: the
/// service, this process's clients and, given its port, the database (its processes counted
/// again afterwards, since the writers connect at their first batch).
load::RunResult CountedLoad(
    benchmark::State& state, const ServiceProcess& service, int clients, int postgresPort = 0)
{
    const double service0 = testsupport::ProcessorSeconds(service.pid());
    const double own0 = OwnProcessorSeconds();
    const double postgres0
        = postgresPort > 0 ? ProcessorSeconds(PostgresProcesses(postgresPort)) : 0;
    const load::RunResult result = Load(service.Target(), clients, 0);
    const double seconds = result.seconds > 0 ? result.seconds : 1;
    state.counters["service_cores"]
        = (testsupport::ProcessorSeconds(service.pid()) - service0) / seconds;
    state.counters["clients_cores"] = (OwnProcessorSeconds() - own0) / seconds;
    if (postgresPort > 0) {
        state.counters["postgres_cores"]
            = (ProcessorSeconds(PostgresProcesses(postgresPort)) - postgres0) / seconds;
    }
    return result;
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
        const load::RunResult result = CountedLoad(state, service, clients);
        state.counters["registrations_per_s"] = result.Rate();
        state.counters["sqlite_inserts_per_s"] = limit;
        state.counters["failed"] = double(result.failed);
        CommitCounters(state, service);
        Throughput("service on SQLite, " + std::to_string(clients) + " clients, vs one-row commit",
            result, limit);
    }
}
BENCHMARK(BM_SqliteThroughput)->Arg(1)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kSecond);

/// Runs psql with these commands on the cluster's database; false when it failed.
bool Psql(const testsupport::PrivatePostgres& cluster, const QString& database,
    const QStringList& commands)
{
    QStringList arguments { "-h", "127.0.0.1", "-p", QString::number(cluster.port()), "-U",
        "postgres", "-d", database };
    for (const QString& command : commands)
        arguments << "-c" << command;
    QProcess psql;
    psql.start(cluster.BinDir() + "/psql", arguments);
    return psql.waitForFinished(30000) && psql.exitCode() == 0;
}

/// pgbench's rate for a single-row insert, one transaction each, at that concurrency. With
/// serviceRow, the row is the service's own in the service's table and indexes (a database of
/// its own, its schema made by the service); otherwise a small row in a table without indexes.
double PgbenchRate(const testsupport::PrivatePostgres& cluster, int clients, const QString& folder,
    bool serviceRow = false)
{
    QFile script(QDir(folder).filePath("insert.sql"));
    if (!script.open(QIODevice::WriteOnly))
        return 0;
    QString database = QStringLiteral("postgres");
    if (serviceRow) {
        database = QStringLiteral("baseline");
        // Made once per cluster: a second CREATE fails and changes nothing.
        static_cast<void>(Psql(cluster, "postgres", { "CREATE DATABASE baseline" }));
        QString address = cluster.Address();
        address.chop(QStringLiteral("postgres").size());
        if (!MakeSchema(address + database))
            return 0;
        script.write(QByteArray(kRowColumns) + "('2026-12-30T00:00:00.000Z', 'tcp', '127.0.0.1', "
            + "'Register', 'LDGL', '" + kRowHeaders + "', '" + kRowFields
            + "', decode(repeat('78', 150), 'hex'), md5(random()::text) || md5(random()::text)) "
              "RETURNING number;\n");
    } else {
        script.write("INSERT INTO bench_rows (received, fields, raw) VALUES "
                     "('2026-12-30T00:00:00.000Z', 'x', decode(repeat('78', 160), 'hex'));\n");
        static_cast<void>(Psql(cluster, database,
            { "CREATE TABLE IF NOT EXISTS bench_rows (number BIGINT GENERATED ALWAYS AS "
              "IDENTITY PRIMARY KEY, received TEXT, fields TEXT, raw BYTEA)" }));
    }
    script.close();
    QProcess pgbench;
    pgbench.start(cluster.BinDir() + "/pgbench",
        { "-n", "-h", "127.0.0.1", "-p", QString::number(cluster.port()), "-U", "postgres", "-f",
            script.fileName(), "-c", QString::number(clients), "-j",
            QString::number(std::min(clients, 4)), "-T", QString::number(kRunMs / 2000),
            database });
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
        // The server takes at most 100 connections: beyond that pgbench runs its 80, and the
        // service's own wait until pgbench's have gone.
        const double limit = PgbenchRate(cluster, std::min(clients, 80), folder.path(), true);
        QThread::msleep(500);
        ServiceProcess service({ "--database", cluster.Address() });
        if (!service.started()) {
            state.SkipWithError("the service did not start");
            return;
        }
        const load::RunResult result = CountedLoad(state, service, clients, cluster.port());
        state.counters["registrations_per_s"] = result.Rate();
        state.counters["pgbench_tps"] = limit;
        state.counters["failed"] = double(result.failed);
        CommitCounters(state, service);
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

/// The PostgreSQL server's processes: the postmaster listening on the port and its children.
std::vector<qint64> PostgresProcesses(int port)
{
    std::vector<qint64> pids;
    qint64 postmaster = 0;
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : all) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(name));
        if (name.toLongLong() > 0 && cmdline.open(QIODevice::ReadOnly)) {
            // The server may rewrite its title, joining its arguments into one.
            const QByteArray line = cmdline.readAll().replace('\0', ' ') + ' ';
            if (line.startsWith('/') && line.contains("/postgres ")
                && line.contains(" -p " + QByteArray::number(port) + ' '))
                postmaster = name.toLongLong();
        }
    }
    if (postmaster == 0)
        return pids;
    pids.push_back(postmaster);
    for (const QString& name : all) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (name.toLongLong() > 0 && stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            if (text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == postmaster)
                pids.push_back(name.toLongLong());
        }
    }
    return pids;
}

/// Samples, every 20 ms while it lives, what the server's client backends wait on: how many are
/// busy at all, the share of busy backends found waiting to write or flush the WAL tells a
/// disk-bound database, the share
/// waiting on a lock (the digests' advisory locks, a row or the table) tells contention between
/// writers.
class WaitSampler {
public:
    explicit WaitSampler(int port)
        : m_thread([this, port] { Run(port); })
    {
    }
    ~WaitSampler() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double WalShare() const { return m_busy > 0 ? double(m_wal) / double(m_busy) : 0; }
    double LockShare() const { return m_busy > 0 ? double(m_lock) / double(m_busy) : 0; }
    double MeanBusy() const { return m_samples > 0 ? double(m_busy) / double(m_samples) : 0; }

private:
    void Run(int port)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "sampler");
            db.setHostName("127.0.0.1");
            db.setPort(port);
            db.setUserName("postgres");
            db.setDatabaseName("postgres");
            QSqlQuery query(db);
            while (db.isOpen() || db.open()) {
                if (m_stop)
                    break;
                query.exec("SELECT count(*) FILTER (WHERE wait_event IN ('WALWrite', 'WALSync')), "
                           "count(*) FILTER (WHERE wait_event_type = 'Lock'), "
                           "count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                           "AND state = 'active' AND pid <> pg_backend_pid()");
                if (query.next()) {
                    m_wal += query.value(0).toLongLong();
                    m_lock += query.value(1).toLongLong();
                    m_busy += query.value(2).toLongLong();
                    ++m_samples;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        QSqlDatabase::removeDatabase("sampler");
    }

    std::atomic<bool> m_stop { false };
    qint64 m_wal = 0;
    qint64 m_lock = 0;
    qint64 m_busy = 0;
    qint64 m_samples = 0;
    std::thread m_thread;
};

double ProcessorSeconds(const std::vector<qint64>& pids)
{
    double sum = 0;
    for (qint64 pid : pids)
        sum += testsupport::ProcessorSeconds(pid);
    return sum;
}

/// Time these processes' threads spent ready to run but waiting for a processor, in seconds.
double RunQueueSeconds(const std::vector<qint64>& pids)
{
    double sum = 0;
    for (qint64 pid : pids) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks + u'/' + task + QStringLiteral("/schedstat"));
            if (schedstat.open(QIODevice::ReadOnly))
                sum += schedstat.readAll().split(' ').value(1).toDouble() / 1e9;
        }
    }
    return sum;
}

double OwnProcessorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Registrations one commit carried, over these instances, from their own counts.
double RegistrationsPerCommit(const std::vector<std::unique_ptr<ServiceProcess>>& instances)
{
    qint64 registrations = 0;
    qint64 commits = 0;
    for (const auto& instance : instances) {
        const QByteArray text = testsupport::HttpGet(instance->statusPort(), "/metrics");
        registrations += std::max<qint64>(0,
                             testsupport::MetricValue(text, "brevant_registrations_stored_total"))
            + std::max<qint64>(
                0, testsupport::MetricValue(text, "brevant_registrations_duplicate_total"));
        commits
            += std::max<qint64>(0, testsupport::MetricValue(text, "brevant_commit_seconds_count"));
    }
    return commits > 0 ? double(registrations) / double(commits) : 0;
}

/// Processor time in cores, and in microseconds per registration.
std::string Cost(double seconds, double runSeconds, qint64 registrations)
{
    char cell[48];
    std::snprintf(cell, sizeof cell, "%.2f (%.0f)", seconds / runSeconds,
        registrations > 0 ? seconds * 1e6 / double(registrations) : 0.0);
    return cell;
}

/// This many instances, each with these options, on the cluster behind a private HAProxy at 64
/// clients: prints the table's row and gives the load's result. Each row sends serials of its
/// own: one already stored would be answered as a retry, without an insert.
load::RunResult ScalingRow(const testsupport::PrivatePostgres& cluster, int row, int count,
    const QStringList& options, const char* label, QString& error)
{
    std::vector<std::unique_ptr<ServiceProcess>> instances;
    std::vector<testsupport::PrivateHaproxy::Instance> ports;
    std::vector<qint64> servicePids;
    for (int i = 0; i < count; ++i) {
        instances.push_back(std::make_unique<ServiceProcess>(
            QStringList { "--database", cluster.Address() } + options));
        ports.push_back({ instances.back()->tcpPort(), instances.back()->statusPort() });
        servicePids.push_back(instances.back()->pid());
    }
    testsupport::PrivateHaproxy haproxy;
    if (!haproxy.Start(ports, error))
        return {};
    load::Target target;
    target.port = haproxy.port();
    // The writers connect at their first batch: the server's processes are counted again
    // afterwards, those born during the run from nothing.
    const std::vector<qint64> postgres = PostgresProcesses(cluster.port());
    const double services0 = ProcessorSeconds(servicePids);
    const double postgres0 = ProcessorSeconds(postgres);
    const double haproxy0 = testsupport::ProcessorSeconds(haproxy.pid());
    const double own0 = OwnProcessorSeconds();
    std::vector<qint64> servers = servicePids;
    servers.push_back(haproxy.pid());
    const double queued0 = RunQueueSeconds(servers) + RunQueueSeconds(postgres);
    WaitSampler waits(cluster.port());
    const load::RunResult result = Load(target, kScalingClients, row * 10000000LL);
    waits.Stop();
    const double seconds = result.seconds > 0 ? result.seconds : 1;
    const qint64 done = result.completed;
    const double queued
        = RunQueueSeconds(servers) + RunQueueSeconds(PostgresProcesses(cluster.port())) - queued0;
    std::printf("| %s | %.0f | %.1f | %.1f | %.0f %% | %.0f %% | %s | %s | %s | %s | %.0f |\n",
        label, result.Rate(), RegistrationsPerCommit(instances), waits.MeanBusy(),
        waits.WalShare() * 100, waits.LockShare() * 100,
        Cost(ProcessorSeconds(servicePids) - services0, seconds, done).c_str(),
        Cost(ProcessorSeconds(PostgresProcesses(cluster.port())) - postgres0, seconds, done)
            .c_str(),
        Cost(testsupport::ProcessorSeconds(haproxy.pid()) - haproxy0, seconds, done).c_str(),
        Cost(OwnProcessorSeconds() - own0, seconds, done).c_str(),
        done > 0 ? queued * 1e6 / double(done) : 0.0);
    std::fflush(stdout);
    return result;
}

/// One, two and three instances on one PostgreSQL behind HAProxy, at the same 64 clients: the
/// rate, the registrations one commit carried, what the database's busy backends wait on, and
/// the processor time of each part, in cores and per registration, which shows what saturates
/// first. Each instance has its default four writers; a last row gives three instances one each,
/// as many connections committing as one instance has, with larger batches.
void BM_PostgresScaling(benchmark::State& state)
{
    testsupport::PrivatePostgres cluster;
    QString error;
    if (!cluster.Create(error) || testsupport::PrivateHaproxy::Program().isEmpty()) {
        state.SkipWithError("no private PostgreSQL or no haproxy");
        return;
    }
    QTemporaryDir folder;
    std::printf(
        "\n| instances | registrations/s | registrations per commit | busy backends | of them "
        "waiting on the WAL | on a lock | services, cores (us/reg) | postgres | haproxy | "
        "clients | services, postgres and haproxy waiting for a processor, us/reg |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (auto _ : state) {
        const double before = PgbenchRate(cluster, kScalingClients, folder.path());
        std::vector<load::RunResult> results;
        for (int count = 1; count <= 3; ++count) {
            results.push_back(
                ScalingRow(cluster, count, count, {}, std::to_string(count).c_str(), error));
            if (!error.isEmpty()) {
                state.SkipWithError(error.toUtf8().constData());
                return;
            }
            state.counters["per_s_" + std::to_string(count)] = results.back().Rate();
        }
        const load::RunResult shared
            = ScalingRow(cluster, 4, 3, { "--writers", "1" }, "3, one writer each", error);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.counters["per_s_3_one_writer"] = shared.Rate();
        // The disk here is shared and stalls at times: the baseline is the better of a run
        // before and one after the rows, so that a stalled baseline cannot pass them.
        const double limit = std::max(before, PgbenchRate(cluster, kScalingClients, folder.path()));
        for (std::size_t i = 0; i < results.size(); ++i) {
            Throughput("PostgreSQL, " + std::to_string(i + 1)
                    + " instances behind HAProxy, 64 clients, vs pgbench",
                results[i], limit);
        }
        state.counters["pgbench_tps"] = limit;
    }
}
BENCHMARK(BM_PostgresScaling)->Iterations(1)->Unit(benchmark::kSecond);

/// The highest resident memory of a program run to its end, its output thrown away, in KiB;
/// 0 when it failed. GNU time reads it: a child of this process would count this process's
/// own memory from before its exec.
qint64 PeakResidentKiB(const QString& program, const QStringList& arguments)
{
    QTemporaryDir folder;
    const QString report = folder.filePath("peak");
    QProcess run;
    run.setStandardOutputFile(QProcess::nullDevice());
    run.start(QStringLiteral("/usr/bin/time"),
        QStringList { "-f", "%M", "-o", report, program } + arguments);
    if (!run.waitForFinished(600000) || run.exitStatus() != QProcess::NormalExit
        || run.exitCode() != 0)
        return 0;
    QFile peak(report);
    return peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLongLong() : 0;
}

/// A registrations table of this many rows, made in one statement inside the database; the
/// schema is the service's own, made by the service.
bool Fill(const QString& address, qint64 rows)
{
    const QUrl url(address);
    const bool postgres = url.scheme() == QLatin1String("postgresql");
    if (PeakResidentKiB(QStringLiteral(BREVANT_SERVICE_PROGRAM), { "stats", "--database", address })
        == 0)
        return false;
    const QString numbers = postgres ? QStringLiteral("generate_series(1, %1) AS n(i)").arg(rows)
                                     : QStringLiteral("n");
    const QString with = postgres ? QString()
                                  : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                   "SELECT i + 1 FROM n WHERE i < %1) ")
                                        .arg(rows);
    const QString raw = postgres ? QStringLiteral("decode(md5(i::text) || md5(i::text), 'hex')")
                                 : QStringLiteral("randomblob(180)");
    const QString digest = postgres ? QStringLiteral("md5(i::text) || md5(i::text)")
                                    : QStringLiteral("hex(randomblob(32))");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), "fill");
        if (postgres) {
            db.setHostName(url.host());
            db.setPort(url.port());
            db.setUserName(url.userName());
            db.setDatabaseName(url.path().mid(1));
        } else {
            db.setDatabaseName(url.path());
        }
        QSqlQuery query(db);
        ok = db.open()
            && query.exec(QStringLiteral(
                "INSERT INTO registrations (received, transport, peer, kind, product, "
                "headers, fields, raw, digest) %1SELECT '2026-12-30T00:00:00.000Z', 'tcp', "
                "'127.0.0.1', 'Register', 'LDGL', '[[\"MFGR\",\"VRMT\"],[\"PROD\",\"LDGL\"],"
                "[\"VERS\",\"0550\"]]', '[[\"FNAM\",\"Ann\"],[\"LNAM\",\"Load ' || i || "
                "'\"],[\"CITY\",\"Seattle\"],[\"EMAL\",\"ann' || i || '@example.com\"]]', "
                "%2, %3 FROM %4")
                              .arg(with, raw, digest, numbers));
        if (!ok)
            std::fprintf(stderr, "fill: %s\n", query.lastError().text().toUtf8().constData());
    }
    QSqlDatabase::removeDatabase("fill");
    return ok;
}

/// The export's peak memory at 1,000,000 rows against the same export of 1,000 rows.
void ExportPeaks(const std::string& label, const QString& small, const QString& large)
{
    for (const char* format : { "csv", "jsonl" }) {
        qint64 peak[2] = {};
        for (int d = 0; d < 2; ++d) {
            peak[d] = PeakResidentKiB(QStringLiteral(BREVANT_SERVICE_PROGRAM),
                { "export", "--format", format, "--database", d == 0 ? small : large });
        }
        g_figures.push_back(
            { "export peak RSS on " + label + ", 1,000,000 rows vs 1,000, " + format,
                double(peak[1]) / 1024, double(peak[0]) / 1024, "MB", 1.25 });
    }
}

void BM_ExportMemory(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString small = "sqlite://" + folder.filePath("small.sqlite3");
        const QString large = "sqlite://" + folder.filePath("large.sqlite3");
        if (!Fill(small, 1000) || !Fill(large, 1000000)) {
            state.SkipWithError("cannot fill the SQLite databases");
            return;
        }
        ExportPeaks("SQLite", small, large);
        testsupport::PrivatePostgres cluster;
        QString error;
        if (!cluster.Create(error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        QProcess psql;
        psql.start(cluster.BinDir() + "/psql",
            { "-h", "127.0.0.1", "-p", QString::number(cluster.port()), "-U", "postgres", "-c",
                "CREATE DATABASE small", "-c", "CREATE DATABASE large", "postgres" });
        psql.waitForFinished(30000);
        QString address = cluster.Address();
        address.chop(QStringLiteral("postgres").size());
        if (!Fill(address + "small", 1000) || !Fill(address + "large", 1000000)) {
            state.SkipWithError("cannot fill the PostgreSQL databases");
            return;
        }
        ExportPeaks("PostgreSQL", address + "small", address + "large");
    }
}
BENCHMARK(BM_ExportMemory)->Iterations(1)->Unit(benchmark::kSecond);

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
    // The load generator's clients run on Qt's own event loop, as brevant-load's do: it costs
    // fewer system calls per socket event than the GLib one.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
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
