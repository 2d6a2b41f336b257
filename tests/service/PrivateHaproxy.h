#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

/// HAProxy of the test's own on a free loopback port, balancing TCP connections over service
/// instances and taking out any whose GET /health fails. Its configuration and admin socket
/// live in a temporary folder; it is stopped at the end.
class PrivateHaproxy {
public:
    struct Instance {
        quint16 tcpPort;
        quint16 statusPort;
    };

    PrivateHaproxy();
    /// The installed program; empty when HAProxy is not installed.
    static QString Program();
    ~PrivateHaproxy();
    PrivateHaproxy(const PrivateHaproxy&) = delete;
    PrivateHaproxy& operator=(const PrivateHaproxy&) = delete;

    /// Writes the configuration, starts HAProxy and waits until every instance is up. False,
    /// with the reason, when HAProxy is missing or does not come up.
    bool Start(const std::vector<Instance>& instances, QString& error);
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    /// The state HAProxy's checks give each instance ("UP", "DOWN", ...), in their order.
    std::vector<QString> States();
    /// Waits until exactly this many instances are up and the others down; false at the time
    /// limit.
    bool AwaitUp(std::size_t count, int limitMs);

    /// The configuration for these instances, on this port, with its admin socket there.
    static QString Config(
        const std::vector<Instance>& instances, quint16 port, const QString& adminSocket);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
