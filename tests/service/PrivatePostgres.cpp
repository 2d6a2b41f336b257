/*
 * Builds and controls a throwaway PostgreSQL cluster with the server's own programs, initdb and
 * pg_ctl. Both go through Run, which switches to m_user when one is set. Create has to come first,
 * since it makes the data folder and does the first start; after that Stop and Start may
 * alternate. The port is kept across them, so an address handed out earlier stays valid.
 */
#include "PrivatePostgres.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace testsupport {

namespace {

QString FindBinDir()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, newest first: 16 comes before 9, which a text sort would reverse. A name
    // that is no whole number counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(),
        [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

int FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PrivatePostgres::PrivatePostgres()
    : m_bin(FindBinDir())
{
    if (::geteuid() == 0) {
        // install-deps makes this user for CI; nobody serves where it has not run.
        QProcess id;
        id.start(QStringLiteral("id"), { QStringLiteral("-u"), QStringLiteral("brevant-test") });
        id.waitForFinished(5000);
        // id exits with an error for an unknown user, so its exit code alone tells whether the
        // user exists.
        m_user = id.exitCode() == 0 ? QStringLiteral("brevant-test") : QStringLiteral("nobody");
    }
}

PrivatePostgres::~PrivatePostgres()
{
    QString ignored;
    // The server must stop before m_dir, destroyed after this body, deletes the files under it.
    if (m_running)
        (void)Stop(ignored);
}

bool PrivatePostgres::Run(const QString& program, const QStringList& arguments, QString& error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_user.isEmpty()) {
        process.start(m_bin + u'/' + program, arguments);
    } else {
        process.start(QStringLiteral("runuser"),
            QStringList {
                QStringLiteral("-u"), m_user, QStringLiteral("--"), m_bin + u'/' + program }
                + arguments);
    }
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    // A program still running after 60 seconds counts as failed too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool PrivatePostgres::Create(QString& error)
{
    if (m_bin.isEmpty()) {
        error = QStringLiteral("PostgreSQL is not installed");
        return false;
    }
    // QTemporaryDir makes a folder that only its owner may enter, so initdb under another user
    // needs to own it.
    if (!m_user.isEmpty()) {
        QProcess chown;
        chown.start(QStringLiteral("chown"), { m_user, m_dir.path() });
        if (!chown.waitForFinished(5000) || chown.exitCode() != 0) {
            error = QStringLiteral("cannot give the cluster folder to ") + m_user;
            return false;
        }
    }
    // "trust" asks for no password, which is why Address carries none. Start runs only if initdb
    // succeeded.
    return Run(QStringLiteral("initdb"),
               { QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-A"),
                   QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"),
                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync") },
               error)
        && Start(error);
}

bool PrivatePostgres::Start(QString& error)
{
    // Chosen once only: a restarted cluster must be found at the address its clients already have.
    if (m_port == 0)
        m_port = FreePort();
    const QString options
        = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1").arg(m_port).arg(m_dir.path());
    // -w returns only when the server accepts connections, so m_running also means ready. -l sends
    // the server's output to a file instead of the pipe that Run reads.
    m_running = Run(QStringLiteral("pg_ctl"),
        { QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
            m_dir.filePath(QStringLiteral("log")), QStringLiteral("-o"), options,
            QStringLiteral("-w"), QStringLiteral("start") },
        error);
    return m_running;
}

bool PrivatePostgres::Stop(QString& error)
{
    // Cleared before the attempt, so the destructor does not try again after a failed stop.
    m_running = false;
    // "fast" cuts off connected clients instead of waiting for them to leave.
    return Run(QStringLiteral("pg_ctl"),
        { QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
            QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop") },
        error);
}

QString PrivatePostgres::Address() const
{
    return QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(m_port);
}

} // namespace testsupport
