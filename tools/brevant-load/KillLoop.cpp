#include "brevant-load/KillLoop.h"

#include "platform/ChildProcess.h"

#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <memory>

namespace load {

KillLoop::KillLoop(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_random(m_settings.seed)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &KillLoop::ReadOutput);
    connect(&m_process, &QProcess::finished, this, &KillLoop::Ended);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_finished)
            return;
        m_error = QStringLiteral("cannot start %1").arg(m_settings.program);
        m_finished = true;
        emit Finished();
    });
}

KillLoop::~KillLoop()
{
    StopService();
}

namespace {

/// A free loopback port below the range the system picks client ports from. While the service
/// is down a client's connect could otherwise be given the service's port as its own, or even
/// connect to itself on it, and the restart would find the port taken.
quint16 FreePortBelowClientPorts(QRandomGenerator& random)
{
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        low = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt();
    if (low <= 2048)
        return 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = static_cast<quint16>(random.bounded(1024, low));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

} // namespace

void KillLoop::Start()
{
    m_port = FreePortBelowClientPorts(m_random);
    Launch();
}

void KillLoop::Launch()
{
    m_up = false;
    m_output.clear();
    QStringList arguments = m_settings.arguments;
    arguments << QStringLiteral("--tcp-port") << QString::number(m_port);
    ++m_starts;
    // A loop that dies itself must not leave a service behind on the port.
    platform::EndWithParent(m_process);
    m_process.start(m_settings.program, arguments);
    if (m_kills >= m_settings.kills)
        return;
    // Counted from the start, so that a kill may also land while the service opens its
    // database or migrates its schema.
    const int delay = int(m_random.bounded(m_settings.minDelayMs, m_settings.maxDelayMs + 1));
    const int start = m_starts;
    QTimer::singleShot(delay, this, [this, start] {
        if (start != m_starts || m_process.state() == QProcess::NotRunning)
            return;
        m_killing = true;
        m_process.kill();
    });
}

void KillLoop::ReadOutput()
{
    m_output += m_process.readAllStandardOutput();
    if (m_up)
        return;
    // The service says where it listens: "LISTEN tcp 127.0.0.1:PORT".
    const qsizetype at = m_output.indexOf("LISTEN tcp ");
    const qsizetype end = at < 0 ? -1 : m_output.indexOf('\n', at);
    if (end < 0)
        return;
    const QByteArray line = m_output.mid(at, end - at);
    m_port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
    m_up = true;
    m_failedStarts = 0;
    emit Up();
    if (m_kills >= m_settings.kills && !m_finished) {
        m_finished = true;
        emit Finished();
    }
}

void KillLoop::Ended(int /*code*/, QProcess::ExitStatus /*status*/)
{
    const bool killed = m_killing;
    m_killing = false;
    if (m_finished)
        return;
    if (killed) {
        ++m_kills;
        if (!m_up)
            ++m_killsBeforeUp;
    } else if (++m_failedStarts > m_settings.maxFailedStarts) {
        m_error = QStringLiteral("the service ended by itself %1 times in a row: %2")
                      .arg(m_failedStarts)
                      .arg(QString::fromLocal8Bit(m_output.right(200)));
        m_finished = true;
        emit Finished();
        return;
    }
    // A port left in use by the killed process is taken again after a short pause.
    QTimer::singleShot(killed ? 0 : 100, this, [this] { Launch(); });
}

void KillLoop::StopService()
{
    m_finished = true;
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

KillRunResult RunKillsUnderLoad(
    const KillLoop::Settings& kills, RetryingLoad::Settings clients, int limitMs)
{
    KillLoop loop(kills);
    QEventLoop wait;
    std::unique_ptr<RetryingLoad> load;
    QObject::connect(&loop, &KillLoop::Up, &wait, [&] {
        if (load)
            return;
        clients.target.port = loop.port();
        load = std::make_unique<RetryingLoad>(clients);
        QObject::connect(load.get(), &RetryingLoad::Drained, &wait, &QEventLoop::quit);
        load->Start();
    });
    QObject::connect(&loop, &KillLoop::Finished, &wait, [&] {
        if (loop.failed() || !load)
            wait.quit();
        else
            load->Drain();
    });
    QTimer::singleShot(limitMs, &wait, &QEventLoop::quit);
    loop.Start();
    wait.exec();
    loop.StopService();
    KillRunResult result;
    result.kills = loop.kills();
    result.error = loop.error();
    result.line = QStringLiteral("kills %1 (before listening %2) starts %3")
                      .arg(loop.kills())
                      .arg(loop.killsBeforeUp())
                      .arg(loop.starts());
    if (load) {
        result.acknowledged = load->acknowledged();
        result.finished = load->drained();
        result.line += u' ' + load->Line();
    }
    return result;
}

} // namespace load
