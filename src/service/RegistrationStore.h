#pragma once

#include "service/Registration.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <cstdio>
#include <memory>
#include <vector>

namespace service {

/// The registrations table through Qt SQL, on SQLite (WAL) or PostgreSQL, with one schema and
/// its migrations versioned in the database. One store is one connection, used by the thread
/// that opened it.
class RegistrationStore {
public:
    explicit RegistrationStore(QString connectionName);
    ~RegistrationStore();
    RegistrationStore(const RegistrationStore&) = delete;
    RegistrationStore& operator=(const RegistrationStore&) = delete;

    /// Opens the database the address names (empty: the SQLite file in the state folder) and
    /// brings its schema up to date.
    [[nodiscard]] bool Open(const QString& address, const QString& stateDir, QString& error);
    void Close();
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] bool IsPostgres() const { return m_postgres; }
    /// The database for a log line, without any password.
    static QString Describe(const QString& address, const QString& stateDir);

    /// Stores the batch in one transaction: results in the batch's order, each the new number
    /// or, for a retry within the window, the number given before. False, with nothing stored,
    /// when the transaction did not commit.
    [[nodiscard]] bool StoreBatch(const std::vector<IncomingRegistration>& batch, qint64 windowMs,
        std::vector<StoreResult>& results, QString& error);

    enum class Format { Csv, JsonLines };
    /// Writes the rows received since the time (ISO 8601; empty for all), of one product or
    /// all, one at a time as the database yields them. The count of rows written.
    [[nodiscard]] bool Export(Format format, const QString& since, const QString& product,
        std::FILE* out, qint64& rows, QString& error);
    /// Counts per product and per day, one "day product count" line each.
    [[nodiscard]] bool Stats(std::FILE* out, QString& error);

    static QString SchemaVersionQuery();
    /// The current time as the rows carry it: UTC, ISO 8601 with milliseconds.
    static QString Now();

private:
    [[nodiscard]] bool Migrate(QString& error);
    [[nodiscard]] bool Exec(const QString& sql, QString& error);
    [[nodiscard]] bool StoreOne(const IncomingRegistration& registration, const QString& now,
        const QString& cutoff, StoreResult& result, QString& error);
    [[nodiscard]] bool StoreAll(const std::vector<IncomingRegistration>& batch, const QString& now,
        const QString& cutoff, std::vector<StoreResult>& results, QString& error);
    [[nodiscard]] bool Prepare(const QSqlDatabase& db, QString& error);
    static QString BeginAndLock(const std::vector<IncomingRegistration>& batch);

    QString m_name;
    bool m_postgres = false;
    std::unique_ptr<QSqlQuery> m_findDuplicate;
    std::unique_ptr<QSqlQuery> m_insert;
    /// PostgreSQL only: the probe and insert of a whole batch in one statement.
    std::unique_ptr<QSqlQuery> m_insertBatch;
};

/// Turns an ISO 8601 date or date and time into the rows' form; empty when it is not one.
QString NormaliseTime(const QString& text);

} // namespace service
