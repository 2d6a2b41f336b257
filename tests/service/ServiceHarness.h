#pragma once

#include "brevant-load/LoadRun.h"
#include "service/Service.h"
#include "service/ServiceConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

/// A self-signed certificate for 127.0.0.1, made once per test program.
inline const QTemporaryDir& CertificateDir()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2",
                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" });
        openssl.waitForFinished(30000);
    }
    return dir;
}

/// Settings for a service of the test's own: loopback, any free ports, quick time-outs, its
/// SQLite file in a temporary folder.
inline service::ServiceConfig TestConfig(const QString& stateDir)
{
    service::ServiceConfig config;
    config.tlsPort = 0;
    config.tcpPort = 0;
    config.stateDir = stateDir;
    config.startDelayMs = 0;
    config.certificatePath = CertificateDir().filePath("cert.pem");
    config.keyPath = CertificateDir().filePath("key.pem");
    return config;
}

/// The service running in the test's process: listeners on this thread, its workers and
/// writer on threads of their own.
class RunningService {
public:
    explicit RunningService(const service::ServiceConfig& config)
        : m_service(std::make_unique<service::Service>(config))
    {
        QString error;
        m_started = m_service->Start(error);
        EXPECT_TRUE(m_started) << error.toStdString();
    }

    bool started() const { return m_started; }
    service::Service& service() { return *m_service; }

    load::Target Tcp() const
    {
        load::Target target;
        target.port = m_service->Port(QStringLiteral("tcp"));
        return target;
    }
    load::Target Tls() const
    {
        load::Target target;
        target.port = m_service->Port(QStringLiteral("tls"));
        target.tls = true;
        target.caPath = CertificateDir().filePath("cert.pem");
        return target;
    }
    void Stop() { m_service->Stop(); }

private:
    std::unique_ptr<service::Service> m_service;
    bool m_started = false;
};

/// Lets the event loop run for a while, or until the condition holds.
template <typename Condition> bool SpinUntil(Condition condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

/// The rows of a query on a database, each column as text.
inline std::vector<QStringList> Rows(QSqlDatabase db, const QString& sql)
{
    std::vector<QStringList> rows;
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        rows.push_back(row);
    }
    return rows;
}

/// A client that writes what it is given and reports what the service did.
struct RawClient {
    QTcpSocket socket;
    QByteArray received;

    bool Connect(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(5000);
    }
    void Send(const std::vector<std::uint8_t>& bytes)
    {
        socket.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        socket.flush();
    }
    bool Closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

} // namespace testsupport
