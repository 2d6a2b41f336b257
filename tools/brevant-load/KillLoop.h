#pragma once

#include "brevant-load/RetryingLoad.h"

#include <QObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace load {

/// Runs a service program, kills it with SIGKILL at a random moment after it was started, and
/// starts it again on the same port and database, a set number of times. After the last kill
/// it starts the service once more and leaves it running.
class KillLoop : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString program;
        /// The service's arguments, without its TCP port: the loop adds "--tcp-port", with a
        /// free port below the system's range of client ports (or 0 where there is none).
        QStringList arguments;
        int kills = 10;
        /// Each kill comes this long after the service was started.
        int minDelayMs = 50;
        int maxDelayMs = 500;
        quint32 seed = 1;
        /// Starts in a row that may fail (the port still held, say) before the loop gives up.
        int maxFailedStarts = 20;
    };

    explicit KillLoop(Settings settings, QObject* parent = nullptr);
    ~KillLoop() override;

    void Start();
    /// Ends the last service with SIGTERM, and SIGKILL when it does not end in time.
    void StopService();

    quint16 port() const { return m_port; }
    int kills() const { return m_kills; }
    /// Kills that came while the service was still opening its database.
    int killsBeforeUp() const { return m_killsBeforeUp; }
    int starts() const { return m_starts; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    bool running() const { return m_process.state() == QProcess::Running && m_up; }

signals:
    /// The service listens on port(); the first time and after each restart.
    void Up();
    /// The last kill is done and the service runs again; or the loop failed.
    void Finished();

private:
    void Launch();
    void ReadOutput();
    void Ended(int code, QProcess::ExitStatus status);

    Settings m_settings;
    QProcess m_process;
    QRandomGenerator m_random;
    QByteArray m_output;
    quint16 m_port = 0;
    int m_kills = 0;
    int m_killsBeforeUp = 0;
    int m_starts = 0;
    int m_failedStarts = 0;
    bool m_up = false;
    bool m_killing = false;
    bool m_finished = false;
    QString m_error;
};

/// What a kill run's clients were told, with the run's own figures.
struct KillRunResult {
    std::vector<Acknowledged> acknowledged;
    /// Every client was answered in the end, within the time limit.
    bool finished = false;
    int kills = 0;
    /// Empty, or why the loop could not go on.
    QString error;
    /// "kills N starts N attempts N ...".
    QString line;
};

/// Kills the service again and again under retrying clients (their target's port is the
/// service's), lets every client be answered once the last kill is over, and stops the service.
/// Ends after limitMs whatever has happened by then.
KillRunResult RunKillsUnderLoad(
    const KillLoop::Settings& kills, RetryingLoad::Settings clients, int limitMs);

} // namespace load
