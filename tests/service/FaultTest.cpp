// The service under faults, with counted outcomes: killed with SIGKILL under load, its
// database gone for a while, its disk full. Every reply a client saw must be in the database
// once and whole. `make soak` runs the long versions.

#include "FaultHarness.h"
#include "PostgresSuite.h"
#include "ServiceHarness.h"

#include "brevant-load/Audit.h"
#include "brevant-load/KillLoop.h"
#include "service/ServiceContext.h"
#include "service/StoreQueue.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>

namespace {

using load::RetryingLoad;
using testsupport::RunningService;
using testsupport::SoakOr;
using testsupport::SpinUntil;

// Each run registers a product of its own, so runs that share a database do not meet.
const QString kKilled = QStringLiteral("FLTK");
const QString kStopped = QStringLiteral("FLTS");

// Kills the service program again and again while 16 clients keep retrying, and returns what they
// saw acknowledged. The checks are EXPECTs, so a run that fails one still returns its result and
// the caller still audits the database.
load::KillRunResult RunKills(const QStringList& serviceArguments)
{
    load::KillLoop::Settings kills;
    kills.program = QStringLiteral(BREVANT_SERVICE_PROGRAM);
    kills.arguments = serviceArguments;
    kills.kills = SoakOr(6, 100);
    kills.minDelayMs = 0;
    kills.maxDelayMs = SoakOr(400, 1000);
    kills.seed = QRandomGenerator::global()->generate();
    std::printf("kill loop seed %u\n", kills.seed);
    RetryingLoad::Settings clients;
    clients.clients = 16;
    clients.product = kKilled;
    clients.attemptTimeoutMs = 10000;
    // The limit is in milliseconds and leaves wide room for the delays: 6 kills at up to 400 ms
    // wait 2.4 s of 120 s, and 100 at up to 1000 ms wait 100 s of 900 s.
    const load::KillRunResult run
        = load::RunKillsUnderLoad(kills, clients, SoakOr(120, 900) * 1000);
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_EQ(run.kills, kills.kills);
    EXPECT_TRUE(run.finished) << "every retry is answered once the service is back";
    return run;
}

// Stored may exceed acknowledged, because a registration can commit and its reply be lost with the
// connection. The check for more than 0 acknowledged keeps a run without a single reply from
// passing with nothing lost.
void ExpectSound(const load::AuditCounts& counts)
{
    EXPECT_TRUE(counts.error.isEmpty()) << counts.error.toStdString();
    EXPECT_GT(counts.acknowledged, 0);
    EXPECT_EQ(counts.lost, 0);
    EXPECT_EQ(counts.duplicated, 0);
    EXPECT_EQ(counts.halfWritten, 0);
    EXPECT_GE(counts.stored, counts.acknowledged);
}

// The empty file given as --config is created in dir, which is also the state directory where the
// SQLite database lands. The caller must keep dir alive while the service runs.
QStringList ServiceArguments(const QTemporaryDir& dir)
{
    QFile config(dir.filePath(QStringLiteral("service.conf")));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    return { QStringLiteral("--config"), config.fileName(), QStringLiteral("--state-dir"),
        dir.path(), QStringLiteral("--tls-port"), QStringLiteral("off"),
        QStringLiteral("--start-delay"), QStringLiteral("0"), QStringLiteral("--workers"),
        QStringLiteral("2") };
}

TEST(FaultKillTest, KilledAtRandomMomentsTheServiceLosesAndDuplicatesNothing)
{
    QTemporaryDir dir;
    const load::KillRunResult run = RunKills(ServiceArguments(dir));
    const load::AuditCounts counts = load::AuditDatabase(
        dir.filePath(QStringLiteral("registrations.sqlite3")), kKilled, run.acknowledged);
    testsupport::PrintCounts(QStringLiteral("kill -9, SQLite"), run.line + u' ' + counts.Line());
    ExpectSound(counts);
}

class FaultPostgresTest : public testsupport::PostgresSuite { };

TEST_F(FaultPostgresTest, KilledAtRandomMomentsTheServiceLosesAndDuplicatesNothing)
{
    QTemporaryDir dir;
    const load::KillRunResult run
        = RunKills(ServiceArguments(dir) << QStringLiteral("--database") << s_cluster->Address());
    const load::AuditCounts counts
        = load::AuditDatabase(s_cluster->Address(), kKilled, run.acknowledged);
    testsupport::PrintCounts(
        QStringLiteral("kill -9, PostgreSQL"), run.line + u' ' + counts.Line());
    ExpectSound(counts);
}

/// Retrying clients against a service in this process, with a fault applied and lifted in the
/// middle. While it lasts the service must commit nothing and reply to nothing.
struct OutageRun {
    std::vector<load::Acknowledged> acknowledged;
    QString counts;
    // Counts failures over the service's whole life, not just the outage.
    qint64 failedCommits = 0;
};

// Loads the service for 300 ms, applies the fault with begin, lets it settle for 200 ms, then
// watches the counters for outageMs before end lifts it and the clients drain. Pass commitsStop as
// false for a fault that lets some commits through, and the two zero checks are left out. Call it
// before running.Stop(), since it reads the live service's counters.
template <typename Begin, typename End>
OutageRun RunOutage(RunningService& running, int outageMs, bool commitsStop, Begin begin, End end)
{
    RetryingLoad::Settings settings;
    settings.target = running.Tcp();
    settings.clients = 8;
    settings.product = kStopped;
    RetryingLoad clients(settings);
    const service::Metrics& metrics = running.service().context().metrics;
    const service::StoreQueue::Counters& store = running.service().context().store->counters();
    // A recognised retry counts as a duplicate, not as stored, yet is answered too, so both belong
    // in the sum.
    auto committed = [&] { return store.stored + store.duplicates; };
    clients.Start();
    testsupport::Spin(300);
    const qint64 ackedBefore = qint64(clients.acknowledged().size());
    begin();
    // Replies to what committed just before are still on their way; then nothing may move.
    testsupport::Spin(200);
    const qint64 committedAtStart = committed();
    const qint64 repliedAtStart = metrics.replied;
    testsupport::Spin(outageMs);
    // Both differences are taken before end(), since commits may resume as soon as the fault is
    // lifted.
    const qint64 committedDuring = committed() - committedAtStart;
    const qint64 repliedDuring = metrics.replied - repliedAtStart;
    end();
    // Counted from before begin() to after end(), so replies that arrive while the fault is set up
    // or lifted are in it. With 40 acknowledged before and 3 since, the check below needs more
    // than 43, which only replies from after this point can give.
    const qint64 ackedDuringOutage = qint64(clients.acknowledged().size()) - ackedBefore;
    clients.Drain();
    EXPECT_TRUE(SpinUntil([&] { return clients.drained(); }, 60000))
        << "the retries succeed once the database is back";
    if (commitsStop) {
        EXPECT_EQ(committedDuring, 0);
        EXPECT_EQ(repliedDuring, 0) << "no reply without a commit";
    }
    EXPECT_GT(ackedBefore, 0);
    EXPECT_GT(qint64(clients.acknowledged().size()), ackedBefore + ackedDuringOutage)
        << "answered again after the fault, without a restart";
    OutageRun run;
    run.acknowledged = clients.acknowledged();
    run.failedCommits = store.failed;
    run.counts = QStringLiteral("commits during %1 replies during %2 failed registrations %3 ")
                     .arg(committedDuring)
                     .arg(repliedDuring)
                     .arg(run.failedCommits)
        + clients.Line();
    return run;
}

TEST_F(FaultPostgresTest, StoppedForAWhileTheServiceRepliesToNothingAndRecoversByItself)
{
    QTemporaryDir dir;
    service::ServiceConfig config = testsupport::TestConfig(dir.path());
    config.database = s_cluster->Address();
    RunningService running(config);
    ASSERT_TRUE(running.started());
    QString error;
    // An ASSERT that fails in a lambda leaves just that lambda; RunOutage goes on and the test is
    // still marked as failed.
    const OutageRun run = RunOutage(
        running, SoakOr(2000, 10000), true,
        [&] { ASSERT_TRUE(s_cluster->Stop(error)) << error.toStdString(); },
        [&] { ASSERT_TRUE(s_cluster->Start(error)) << error.toStdString(); });
    running.Stop();
    const load::AuditCounts counts
        = load::AuditDatabase(s_cluster->Address(), kStopped, run.acknowledged);
    testsupport::PrintCounts(
        QStringLiteral("PostgreSQL stopped"), run.counts + u' ' + counts.Line());
    EXPECT_GT(run.failedCommits, 0) << "the outage was felt";
    ExpectSound(counts);
}

TEST(FaultOutageTest, ALockedSqliteFileGetsNoRepliesUntilItIsWritableAgain)
{
    // An open database file stays writable through its descriptor whatever its modes become,
    // and root ignores modes anyway; a writer that holds the file's lock fails every write of
    // the service, for any user. It is held past the service's busy wait of 5 s.
    QTemporaryDir dir;
    RunningService running(testsupport::TestConfig(dir.path()));
    ASSERT_TRUE(running.started());
    const QString file = dir.filePath(QStringLiteral("registrations.sqlite3"));
    // Declared outside the block, which ends the holder's QSqlDatabase and QSqlQuery before
    // removeDatabase; Qt wants no open use of a connection when it is removed.
    OutageRun run;
    {
        QSqlDatabase holder
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(file);
        // Lets BEGIN EXCLUSIVE wait up to 10 s for a write of the service that is under way
        // instead of failing at once.
        holder.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        // The lock is held for at least 200 + 7000 ms, so a write that meets it early runs out its
        // 5 s wait and fails within the outage.
        run = RunOutage(
            running, SoakOr(7000, 10000), true,
            [&] {
                ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")))
                    << lock.lastError().text().toStdString();
            },
            [&] { ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK"))); });
        lock.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    running.Stop();
    const load::AuditCounts counts = load::AuditDatabase(file, kStopped, run.acknowledged);
    testsupport::PrintCounts(QStringLiteral("SQLite locked"), run.counts + u' ' + counts.Line());
    EXPECT_GT(run.failedCommits, 0) << "the outage was felt";
    ExpectSound(counts);
}

/// A small tmpfs of the test's own; needs the right to mount.
class SmallDisk {
public:
    // Mounts over the temporary directory. A failure is kept in error() instead of failing the
    // test, so callers must ask mounted() before using path().
    explicit SmallDisk(const QString& size)
    {
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_dir.path() });
        m_mounted = mount.waitForFinished(10000) && mount.exitCode() == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(mount.readAll()).trimmed();
    }
    // The lazy unmount detaches the disk even if a file on it is still open. It runs before m_dir
    // is destroyed and removes the directory.
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir.path() });
    }
    bool mounted() const { return m_mounted; }
    const QString& error() const { return m_error; }
    QString path() const { return m_dir.path(); }

    /// Writes a file until the disk is full; its size in bytes.
    qint64 Fill()
    {
        QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return 0;
        const QByteArray block(64 * 1024, 'x');
        qint64 written = 0;
        // The bound ends the loop on a disk that does not fill: 65536 blocks of 64 KiB are 4 GiB,
        // while 16m is full after at most 256.
        for (int i = 0; i < 1 << 16; ++i) {
            const qint64 count = filler.write(block);
            // QFile buffers, so a full disk may show only at the flush; a block is counted once it
            // has passed both.
            if (count <= 0 || !filler.flush())
                break;
            written += count;
        }
        return written;
    }
    void Free() { QFile::remove(QDir(path()).filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

TEST(FaultOutageTest, ADiskThatFillsLosesNothingAcknowledged)
{
    SmallDisk disk(QStringLiteral("16m"));
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): "
                     << disk.error().toStdString();
    const QString file = QDir(disk.path()).filePath(QStringLiteral("registrations.sqlite3"));
    OutageRun run;
    qint64 filled = 0;
    {
        // The service ends with this block, before the audit opens its database; disk, declared
        // earlier, stays mounted until after the audit.
        RunningService running(testsupport::TestConfig(disk.path()));
        ASSERT_TRUE(running.started());
        // Commits that find room in pages the file already has still go through; those that
        // need a new page fail and get no reply.
        run = RunOutage(
            running, SoakOr(2000, 10000), false, [&] { filled = disk.Fill(); },
            [&] { disk.Free(); });
        running.Stop();
    }
    const load::AuditCounts counts = load::AuditDatabase(file, kStopped, run.acknowledged);
    testsupport::PrintCounts(QStringLiteral("disk full"),
        QStringLiteral("filler %1 bytes ").arg(filled) + run.counts + u' ' + counts.Line());
    // Failed commits are not required here, since the load may fit into pages the file already
    // has.
    EXPECT_GT(filled, 0);
    ExpectSound(counts);
}

} // namespace
