#pragma once

// The vendor's side of a whole registration: brevant-service run as its own program, as a
// vendor runs it, and the rows it stored read back from its database.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <string>
#include <vector>

namespace endtoend {

class ServiceProcess {
public:
    /// The arguments after "serve"; listeners on free loopback ports.
    explicit ServiceProcess(QStringList arguments)
        : m_arguments(std::move(arguments))
    {
    }
    ~ServiceProcess() { Stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    /// Starts the service and waits until it names a port for each listener expected.
    bool Start(int listeners, QString& error)
    {
        m_process.setProgram(QStringLiteral(BREVANT_SERVICE_PROGRAM));
        m_process.setArguments(QStringList { "serve" } + m_arguments);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            error = m_process.errorString();
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        while (m_ports.size() < listeners) {
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > 20000) {
                error = QStringLiteral("the service did not listen: ")
                    + QString::fromUtf8(m_process.readAllStandardError());
                return false;
            }
            m_process.waitForReadyRead(100);
            while (m_process.canReadLine()) {
                // "LISTEN tls 127.0.0.1:7443"
                const QStringList words = QString::fromUtf8(m_process.readLine()).split(u' ');
                if (words.size() == 3 && words[0] == QLatin1String("LISTEN"))
                    m_ports[words[1]] = words[2].section(u':', -1).trimmed().toUShort();
            }
        }
        return true;
    }

    quint16 Port(const QString& listener) const { return m_ports.value(listener, 0); }

    /// Asks the service to stop, as systemd does, and waits for it; its log from then on.
    QString Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(15000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }

private:
    QStringList m_arguments;
    QProcess m_process;
    QMap<QString, quint16> m_ports;
    QString m_log;
};

/// One stored registration, as the service's table holds it.
struct StoredRow {
    qint64 number = 0;
    std::string transport;
    std::string peer;
    std::string kind;
    std::string product;
    /// Each field by its tag, decoded to UTF-8.
    std::map<std::string, std::string> fields;
};

/// Every row of the registrations table, oldest first; the reason in error when the
/// database could not be read.
inline std::vector<StoredRow> ReadRows(QSqlDatabase db, QString& error)
{
    std::vector<StoredRow> rows;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT number, transport, peer, kind, product, fields FROM "
                                   "registrations ORDER BY number"))) {
        error = query.lastError().text();
        return rows;
    }
    while (query.next()) {
        StoredRow row;
        row.number = query.value(0).toLongLong();
        row.transport = query.value(1).toString().toStdString();
        row.peer = query.value(2).toString().toStdString();
        row.kind = query.value(3).toString().toStdString();
        row.product = query.value(4).toString().toStdString();
        const QJsonArray fields = QJsonDocument::fromJson(query.value(5).toByteArray()).array();
        for (const auto& field : fields) {
            const QJsonArray pair = field.toArray();
            row.fields[pair.at(0).toString().toStdString()] = pair.at(1).toString().toStdString();
        }
        rows.push_back(row);
    }
    return rows;
}

/// A connection of the test's own to a database, closed and removed when it goes.
class DatabaseReader {
public:
    DatabaseReader(const QString& driver, const QString& name)
        : m_name(name)
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
        m_db.setDatabaseName(name);
    }
    ~DatabaseReader()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    QSqlDatabase& db() { return m_db; }

    std::vector<StoredRow> Rows(QString& error)
    {
        if (!m_db.isOpen() && !m_db.open()) {
            error = m_db.lastError().text();
            return {};
        }
        return ReadRows(m_db, error);
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace endtoend
