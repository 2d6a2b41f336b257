#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

/// A brevant-service process of its own, on free loopback ports (plain TCP and the status
/// port), its state in a temporary folder. Stopped at the end, or killed when asked.
class ServiceChild {
public:
    /// openFiles and openFilesMax, when not 0, are the soft and hard limits of open files the
    /// process starts with.
    explicit ServiceChild(
        const QStringList& extra, quint64 openFiles = 0, quint64 openFilesMax = 0);
    ~ServiceChild();
    ServiceChild(const ServiceChild&) = delete;
    ServiceChild& operator=(const ServiceChild&) = delete;

    /// Started and listening, with both ports known.
    bool started() const { return m_tcpPort != 0 && m_statusPort != 0; }
    quint16 tcpPort() const { return m_tcpPort; }
    quint16 statusPort() const { return m_statusPort; }
    qint64 pid() const { return m_process.processId(); }
    QString stateDir() const { return m_dir.path(); }
    /// SIGKILL, as a crash: nothing is finished or flushed.
    void Kill();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_tcpPort = 0;
    quint16 m_statusPort = 0;
};

/// Processor time (user and system) a process and its threads have used so far, in seconds.
double ProcessorSeconds(qint64 pid);

/// Resident memory of a process, in KiB; 0 when it is gone.
qint64 ResidentKiB(qint64 pid);

/// A body fetched with GET from a loopback port; empty when there was no answer.
QByteArray HttpGet(quint16 port, const QString& path);

/// The value of a metric line (name and labels as printed) in Prometheus text; -1 if absent.
qint64 MetricValue(const QByteArray& text, const QByteArray& name);

} // namespace testsupport
