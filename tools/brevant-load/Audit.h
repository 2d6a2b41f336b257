#pragma once

#include "brevant-load/RetryingLoad.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace load {

/// What a fault run left in the database, against what its clients were told.
struct AuditCounts {
    qint64 acknowledged = 0;
    /// Rows of the run's product.
    qint64 stored = 0;
    /// Acknowledged, but no row of that registration carries the number it was given.
    qint64 lost = 0;
    /// Rows beyond the first of one registration.
    qint64 duplicated = 0;
    /// Rows whose bytes or decoded fields are not those of a registration the clients sent.
    qint64 halfWritten = 0;
    /// Acknowledged with the number of a row that an earlier, unanswered attempt stored.
    qint64 retriesRecognised = 0;
    /// Empty, or the reason the database itself could not be read or is damaged.
    QString error;

    bool Sound() const
    {
        return error.isEmpty() && lost == 0 && duplicated == 0 && halfWritten == 0;
    }
    /// One line: "acknowledged N stored N lost N duplicated N half-written N ...".
    QString Line() const;
};

/// Reads every row of the product from an open database (SQLite or PostgreSQL) and checks each
/// against the registration its serial stands for; on SQLite also checks the file's integrity.
AuditCounts AuditRegistrations(
    QSqlDatabase db, const QString& product, const std::vector<Acknowledged>& acknowledged);

/// The same, on the database at address: an SQLite file's path, or postgresql://user@host:port/db
/// (the password from PGPASSWORD or ~/.pgpass).
AuditCounts AuditDatabase(
    const QString& address, const QString& product, const std::vector<Acknowledged>& acknowledged);

/// The serial a registration made by RegistrationPayloads carries in its raw bytes, or -1.
qint64 SerialInRaw(const QByteArray& raw);

} // namespace load
