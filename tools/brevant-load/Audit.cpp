/*
 * Compares the registrations stored in a database with the acknowledgements its clients received.
 * Each row's serial is read from its raw bytes, and the registration is built again from that
 * serial to compare with what was stored. Rows that match are indexed by serial and then serve to
 * count duplicates and to look up each acknowledgement. The variant taking an address only opens a
 * named connection, runs the same audit on it and removes it again.
 */
#include "brevant-load/Audit.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <map>

namespace load {

namespace {

QByteArray Concatenated(const std::vector<Bytes>& payloads)
{
    QByteArray bytes;
    for (const Bytes& payload : payloads)
        bytes.append(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
    return bytes;
}

/// Whether the decoded fields are an array that names the serial's last name.
bool FieldsHold(const QString& json, qint64 serial)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isArray())
        return false;
    const QString expected = QStringLiteral("Load %1").arg(serial);
    for (const QJsonValue& pair : document.array()) {
        const QJsonArray tagged = pair.toArray();
        // The first LNAM pair decides; for serial 17 it has to read "Load 17".
        if (tagged.size() == 2 && tagged[0].toString() == QLatin1String("LNAM"))
            return tagged[1].toString() == expected;
    }
    return false;
}

// An empty result means no complaint, or a driver other than SQLite, where this check does not
// exist. Of several problems found, only the first row is reported.
QString IntegrityError(QSqlDatabase db)
{
    if (!db.driverName().contains(QLatin1String("SQLITE")))
        return {};
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next())
        return QStringLiteral("integrity check: ") + check.lastError().text();
    const QString verdict = check.value(0).toString();
    return verdict == QLatin1String("ok") ? QString() : QStringLiteral("integrity: ") + verdict;
}

} // namespace

QString AuditCounts::Line() const
{
    QString line = QStringLiteral("acknowledged %1 stored %2 lost %3 duplicated %4 half-written %5 "
                                  "retries recognised %6")
                       .arg(acknowledged)
                       .arg(stored)
                       .arg(lost)
                       .arg(duplicated)
                       .arg(halfWritten)
                       .arg(retriesRecognised);
    if (!error.isEmpty())
        line += QStringLiteral(" error: ") + error;
    return line;
}

// The number runs from the mark to the next zero byte. With the mark at 100 and "LNAM:Load 42"
// before the zero, the end is 112, the mark takes 10, and 112 - 100 - 10 leaves the two digits of
// 42. Text that is no number gives -1.
qint64 SerialInRaw(const QByteArray& raw)
{
    static const QByteArray kMark("LNAM:Load ");
    const qsizetype at = raw.indexOf(kMark);
    if (at < 0)
        return -1;
    const qsizetype end = raw.indexOf('\0', at);
    bool number = false;
    const qint64 serial = raw.mid(at + kMark.size(), end - at - kMark.size()).toLongLong(&number);
    return number ? serial : -1;
}

AuditCounts AuditRegistrations(
    QSqlDatabase db, const QString& product, const std::vector<Acknowledged>& acknowledged)
{
    AuditCounts counts;
    counts.acknowledged = qint64(acknowledged.size());
    // A damaged file does not end the audit, so the counts are still filled in where the query
    // works; an error from the query replaces this one.
    counts.error = IntegrityError(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral(
            "SELECT number, raw, fields, digest, received FROM registrations WHERE product = ?"))) {
        counts.error = query.lastError().text();
        return counts;
    }
    query.addBindValue(product);
    if (!query.exec()) {
        counts.error = query.lastError().text();
        return counts;
    }
    // Serial to the numbers of its rows; number to when it was stored.
    std::map<qint64, std::vector<qint64>> rows;
    std::map<qint64, qint64> storedAtMs;
    while (query.next()) {
        ++counts.stored;
        const QByteArray raw = query.value(1).toByteArray();
        const qint64 serial = SerialInRaw(raw);
        // The serial is tested first, so no registration is built for -1. The raw bytes have to
        // match in full, the decoded fields must name the same serial, and the digest must not be
        // empty.
        const bool whole = serial >= 0 && raw == Concatenated(RegistrationPayloads(product, serial))
            && FieldsHold(query.value(2).toString(), serial)
            && !query.value(3).toString().isEmpty();
        if (!whole) {
            // Such a row counts as stored but is not indexed, so an acknowledgement that relies on
            // it is counted as lost too.
            ++counts.halfWritten;
            continue;
        }
        rows[serial].push_back(query.value(0).toLongLong());
        storedAtMs[query.value(0).toLongLong()]
            = QDateTime::fromString(query.value(4).toString(), Qt::ISODateWithMs)
                  .toMSecsSinceEpoch();
    }
    // Three rows of one serial count as two duplicates.
    for (const auto& [serial, numbers] : rows)
        counts.duplicated += qint64(numbers.size()) - 1;
    for (const Acknowledged& reply : acknowledged) {
        // Having a row for the serial is not enough: a client told number 7 when the only row is
        // number 5 counts as lost. If the number is there, its time tells whether this attempt
        // stored it. A row stored at 5000 for an attempt begun at 8000 came from an earlier
        // attempt, so the service recognised the retry.
        const auto found = rows.find(reply.serial);
        if (found == rows.end()
            || std::find(found->second.begin(), found->second.end(), reply.number)
                == found->second.end())
            ++counts.lost;
        else if (storedAtMs[reply.number] < reply.attemptBeganUtcMs)
            ++counts.retriesRecognised;
    }
    return counts;
}

AuditCounts AuditDatabase(
    const QString& address, const QString& product, const std::vector<Acknowledged>& acknowledged)
{
    // A named connection leaves the program's default connection alone.
    const QString name = QStringLiteral("brevant-load-audit");
    AuditCounts counts;
    {
        const QUrl url(address);
        const bool postgres = url.scheme().startsWith(QLatin1String("postgres"));
        QSqlDatabase db = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (postgres) {
            db.setHostName(url.host());
            db.setPort(url.port(5432));
            db.setUserName(url.userName());
            // The path of the address starts with a slash, so "/load" names the database "load".
            db.setDatabaseName(url.path().mid(1));
        } else {
            db.setDatabaseName(address);
        }
        if (db.open())
            counts = AuditRegistrations(db, product, acknowledged);
        else
            counts.error = QStringLiteral("cannot open the database: ") + db.lastError().text();
        db.close();
    }
    // Qt wants no handle left on a connection that is removed; the block above ends the life of db
    // first.
    QSqlDatabase::removeDatabase(name);
    return counts;
}

} // namespace load
