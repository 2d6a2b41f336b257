/*
 * Runs HAProxy as a child process and follows its view of the service instances through its admin
 * socket. Start chooses a port, writes the text from Config into the temporary folder, launches
 * the program and then leaves the waiting to AwaitUp, which polls States until the expected number
 * is up. Config and States depend on each other: the backend name "services", the server names
 * "service1", "service2" and so on, and the socket's file name must stay the same in both.
 */
#include "PrivateHaproxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpServer>

namespace testsupport {

namespace {

// Listening on port 0 makes the system pick an unused port. The probe closes on return, which lets
// HAProxy bind that port itself; 0 means that none was found.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

QString PrivateHaproxy::Program()
{
    // With a list of folders given, Qt searches only these and not PATH, which for ordinary users
    // often lacks the sbin folders.
    return QStandardPaths::findExecutable(QStringLiteral("haproxy"),
        { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
            QStringLiteral("/usr/bin") });
}

PrivateHaproxy::PrivateHaproxy() = default;

PrivateHaproxy::~PrivateHaproxy()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    // Collects the process after a kill; after an orderly exit there is nothing left to wait for.
    // The process has to be gone before the members are destroyed, as m_dir then removes its
    // folder.
    m_process.waitForFinished(5000);
}

QString PrivateHaproxy::Config(
    const std::vector<Instance>& instances, quint16 port, const QString& adminSocket)
{
    // Checks every 200 ms: an instance is out after two failed checks and back after one good
    // one. A connection that an instance refuses is tried once more elsewhere. Without
    // nbthread HAProxy starts a thread per core, and for these short connections of small
    // packets the idle threads' wake-ups cost more than the work: four carry the benchmark's
    // load.
    QString text = QStringLiteral("global\n"
                                  "    nbthread 4\n"
                                  "    maxconn 4096\n"
                                  "    stats socket %1 mode 600 level admin\n"
                                  "defaults\n"
                                  "    mode tcp\n"
                                  "    timeout connect 2s\n"
                                  "    timeout client 130s\n"
                                  "    timeout server 130s\n"
                                  "    retries 2\n"
                                  "    option redispatch\n"
                                  "frontend registrations\n"
                                  "    bind 127.0.0.1:%2\n"
                                  "    default_backend services\n"
                                  "backend services\n"
                                  "    balance roundrobin\n"
                                  "    option httpchk GET /health\n"
                                  "    http-check expect status 200\n"
                                  "    default-server inter 200ms fall 2 rise 1\n")
                       .arg(adminSocket)
                       .arg(port);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        text += QStringLiteral("    server service%1 127.0.0.1:%2 check port %3\n")
                    .arg(i + 1)
                    .arg(instances[i].tcpPort)
                    .arg(instances[i].statusPort);
    }
    return text;
}

bool PrivateHaproxy::Start(const std::vector<Instance>& instances, QString& error)
{
    const QString program = Program();
    if (program.isEmpty()) {
        error = QStringLiteral("haproxy is not installed");
        return false;
    }
    m_port = FreePort();
    QFile config(m_dir.filePath(QStringLiteral("haproxy.cfg")));
    if (m_port == 0 || !config.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot prepare haproxy's configuration");
        return false;
    }
    config.write(Config(instances, m_port, m_dir.filePath(QStringLiteral("admin.sock"))).toUtf8());
    // Closing flushes the buffered text, so HAProxy finds the whole configuration when it starts.
    config.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -db keeps HAProxy in the foreground. If it went to the background, m_process would see its
    // child end, and neither pid() nor the destructor would reach the real one.
    m_process.start(program, { QStringLiteral("-db"), QStringLiteral("-f"), config.fileName() });
    if (!m_process.waitForStarted(5000) || !AwaitUp(instances.size(), 20000)) {
        error = QStringLiteral("haproxy did not come up: ")
            + QString::fromLocal8Bit(m_process.readAll());
        return false;
    }
    return true;
}

std::vector<QString> PrivateHaproxy::States()
{
    QLocalSocket admin;
    admin.connectToServer(m_dir.filePath(QStringLiteral("admin.sock")));
    if (!admin.waitForConnected(2000))
        return {};
    admin.write("show stat\n");
    QByteArray answer;
    // HAProxy closes the connection after answering a single command, which ends this loop without
    // waiting out the two seconds. It also means that each call needs a new connection.
    while (admin.waitForReadyRead(2000))
        answer += admin.readAll();
    answer += admin.readAll();
    // CSV: proxy, server, ... the state is the 18th column.
    std::vector<QString> states;
    for (const QByteArray& line : answer.split('\n')) {
        const QList<QByteArray> columns = line.split(',');
        // The name test leaves out the summary row "BACKEND" of the same proxy, and the size test
        // drops blank lines, so one state per instance remains.
        if (columns.size() > 17 && columns[0] == "services" && columns[1].startsWith("service"))
            states.push_back(QString::fromLatin1(columns[17]));
    }
    return states;
}

bool PrivateHaproxy::AwaitUp(std::size_t count, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        // A process that has ended, for instance over a rejected configuration, cannot come up any
        // more, so the wait stops early.
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // "UP 1/2" is on its way down but still takes connections: it counts as neither.
        const std::vector<QString> states = States();
        const auto up = std::count(states.begin(), states.end(), QStringLiteral("UP"));
        const auto down = std::count_if(states.begin(), states.end(),
            [](const QString& state) { return state.startsWith(QLatin1String("DOWN")); });
        // With three instances and a count of 2, "UP, UP, DOWN" gives 2 + 1 = 3 and passes, while
        // "UP, UP, UP 1/2" gives 2 + 0 and waits on. An empty list means that the socket gave no
        // answer; without that test it would satisfy a count of 0.
        if (!states.empty() && up == qsizetype(count) && up + down == qsizetype(states.size()))
            return true;
        QElapsedTimer pause;
        pause.start();
        // The pause of 50 ms handles events instead of sleeping, so whatever relies on this
        // thread's event loop keeps working meanwhile.
        while (pause.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

} // namespace testsupport
