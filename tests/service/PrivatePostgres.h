#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

/// A PostgreSQL cluster of the test's own in a temporary folder, on a free loopback port, run
/// as an unprivileged user when the test runs as root (the server refuses root). Stopped and
/// removed at the end.
class PrivatePostgres {
public:
    PrivatePostgres();
    ~PrivatePostgres();
    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    /// Makes the cluster and starts it; false, with the reason, when PostgreSQL is missing.
    bool Create(QString& error);
    bool Start(QString& error);
    bool Stop(QString& error);

    /// The address the service takes.
    QString Address() const;
    QString BinDir() const { return m_bin; }
    int port() const { return m_port; }

private:
    bool Run(const QString& program, const QStringList& arguments, QString& error);

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_user;
    int m_port = 0;
    bool m_running = false;
};

} // namespace testsupport
