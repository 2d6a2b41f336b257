/*
 * Runs the service program as a separate process and observes it from outside: its ports from the
 * lines it prints, its processor time and memory from /proc, its counters over HTTP. The
 * constructor blocks until started() holds, the process ends or 20 seconds pass, so callers check
 * started() before they use a port. HttpGet fetches the text in which MetricValue then looks up
 * one counter.
 */
#include "ServiceChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

ServiceChild::ServiceChild(const QStringList& extra, quint64 openFiles, quint64 openFilesMax)
{
    // Errors go straight to the test's own output, while standard output stays readable here for
    // the LISTEN lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (openFiles != 0 || openFilesMax != 0) {
        // Runs in the child before the program is loaded, so the test's own limits stay as they
        // are. A 0 leaves that limit alone: 1024 and 0 lower only the soft one, whereas 256 and
        // 256 fix both.
        m_process.setChildProcessModifier([openFiles, openFilesMax] {
            rlimit limit {};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            if (openFilesMax != 0)
                limit.rlim_max = openFilesMax;
            if (openFiles != 0)
                limit.rlim_cur = openFiles;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    m_process.start(QStringLiteral(BREVANT_SERVICE_PROGRAM),
        QStringList { "--state-dir", m_dir.path(), "--tcp-port", "0", "--tls-port", "off",
            "--status-port", "0", "--start-delay", "0" }
            + extra);
    QElapsedTimer clock;
    clock.start();
    // A loaded machine may take more than a second between two lines: the time limit ends the
    // wait, not a quiet second.
    while (!started() && clock.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            const auto port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
            if (line.startsWith("LISTEN tcp "))
                m_tcpPort = port;
            else if (line.startsWith("LISTEN status "))
                m_statusPort = port;
        }
    }
}

ServiceChild::~ServiceChild()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

void ServiceChild::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
    // Waits until the process is collected, so the destructor finds it no longer running.
    m_process.waitForFinished(5000);
}

double ProcessorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    // The name in parentheses may hold blanks; the fields count from after it.
    const QByteArray text = stat.readAll();
    // The list starts at the third field of the stat line, so indexes 11 and 12 are fields 14 and
    // 15, user and system time in clock ticks. At 100 ticks a second, 200 and 50 make 2.5 seconds.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

qint64 ResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

QByteArray HttpGet(quint16 port, const QString& path)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path.toLatin1() + " HTTP/1.0\r\n\r\n");
    QByteArray answer;
    // An HTTP/1.0 request without keep-alive has the server close the connection after its answer,
    // which ends this loop.
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : answer.mid(body + 4);
}

qint64 MetricValue(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n')) {
        // The blank after the name keeps a longer name with the same beginning from matching.
        // Labels belong to the name, and -1 tells a missing counter from one at 0.
        if (line.startsWith(name + ' '))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    }
    return -1;
}

} // namespace testsupport
