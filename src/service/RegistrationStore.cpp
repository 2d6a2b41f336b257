/*
 * Keeps registrations in SQLite or PostgreSQL and gives each stored one a number, answering a
 * retry within a time window with the number of the first copy. Open must succeed before anything
 * is stored: it connects, brings the schema up to date and prepares the statements that StoreBatch
 * reuses. StoreBatch runs one transaction per batch, either registration by registration or, for
 * larger batches on PostgreSQL, as a single statement over arrays. Times are kept as UTC text of
 * one fixed form, so that comparing texts compares times; the duplicate window and the export's
 * lower limit both rest on this. Export and Stats only read, and write their lines to a stream.
 */
#include "service/RegistrationStore.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>

namespace service {

namespace {

// One schema step in both dialects. Migrate compares version with the highest one recorded, so a
// new step goes at the end with a higher number; editing a step has no effect on a database that
// has already recorded it.
struct Migration {
    int version;
    const char* sqlite;
    const char* postgres;
};

// Each step is applied once, in order, in its own transaction, and recorded.
const Migration kMigrations[] = {
    { 1,
        "CREATE TABLE registrations (number INTEGER PRIMARY KEY AUTOINCREMENT, received TEXT NOT "
        "NULL, transport TEXT NOT NULL, peer TEXT NOT NULL, kind TEXT NOT NULL, product TEXT NOT "
        "NULL, headers TEXT NOT NULL, fields TEXT NOT NULL, raw BLOB NOT NULL, digest TEXT NOT "
        "NULL)",
        "CREATE TABLE registrations (number BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
        "received TEXT NOT NULL, transport TEXT NOT NULL, peer TEXT NOT NULL, kind TEXT NOT NULL, "
        "product TEXT NOT NULL, headers TEXT NOT NULL, fields TEXT NOT NULL, raw BYTEA NOT NULL, "
        "digest TEXT NOT NULL)" },
    { 2, "CREATE INDEX registrations_digest ON registrations (digest, received)",
        "CREATE INDEX registrations_digest ON registrations (digest, received)" },
    { 3, "CREATE INDEX registrations_received ON registrations (received)",
        "CREATE INDEX registrations_received ON registrations (received)" },
};

// Serialises the schema's migration across instances that start together.
constexpr qint64 kMigrationLock = 0x42525653;

// Driver messages can span lines; simplified() folds them into one, fit for a log line.
QString Error(const QSqlError& error)
{
    return error.text().simplified();
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". Searching the UTF-8 bytes is sound because these ASCII values never
// occur inside a multi-byte character.
QByteArray CsvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n')
        && !bytes.contains('\r'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return "\"" + bytes + "\"";
}

// A short write counts as a failure. The stream may still be buffering what it accepted, which is
// why Export and Stats end with a flush and return its outcome.
bool Write(std::FILE* out, const QByteArray& line)
{
    return std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out)
        == static_cast<std::size_t>(line.size());
}

/// A PostgreSQL array literal of texts, bound as one value.
QString TextArray(const QStringList& values)
{
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += u',';
        QString element = values[i];
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too. Quoting the elements also keeps an empty
        // text, a comma, a brace or the word NULL as plain text.
        element.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        out += u'"' + element + u'"';
    }
    return out + u'}';
}

} // namespace

// Brings a time to the form of the received column, so the two compare as text: 2024-05-01 becomes
// 2024-05-01T00:00:00.000Z, and 2024-05-01T12:00:00+02:00 becomes 2024-05-01T10:00:00.000Z. Gives
// a null text when the input is neither a time nor a date.
QString NormaliseTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return {};
        time = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    // A text without a zone parses as local time. It is relabelled as UTC with its clock reading
    // unchanged, so the result does not depend on the machine's time zone.
    if (time.timeSpec() == Qt::LocalTime && !text.contains(u'Z') && !text.contains(u'+'))
        time.setTimeSpec(Qt::UTC);
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString RegistrationStore::Now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The name is the key of the connection in Qt's global list, and Close removes whatever stands
// under it, so stores alive at the same time need different names.
RegistrationStore::RegistrationStore(QString connectionName)
    : m_name(std::move(connectionName))
{
}

RegistrationStore::~RegistrationStore()
{
    Close();
}

// The queries go first because they refer to the connection, and Qt wants none left when a
// connection is removed. May be called repeatedly, or when nothing was opened.
void RegistrationStore::Close()
{
    m_findDuplicate.reset();
    m_insert.reset();
    m_insertBatch.reset();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool RegistrationStore::IsOpen() const
{
    // The false keeps Qt from opening the connection as a side effect of asking about it. The
    // insert query exists only from Prepare until Close, so an open connection without statements
    // does not count.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen()
        && m_insert;
}

// Names the database for messages, with the password taken out of the address. An empty address
// means the SQLite file in the state folder, the same default that Open uses.
QString RegistrationStore::Describe(const QString& address, const QString& stateDir)
{
    if (address.isEmpty())
        return QDir(stateDir).filePath(QStringLiteral("registrations.sqlite3"));
    QUrl url(address);
    url.setPassword({});
    return url.toString();
}

// Drops an earlier connection first, so it can be called again to reconnect. The steps depend on
// each other: the statements can be prepared only after Migrate has made the table they name. A
// failure after the connection was added closes it again, leaving IsOpen false.
bool RegistrationStore::Open(const QString& address, const QString& stateDir, QString& error)
{
    Close();
    const QUrl url(address);
    m_postgres
        = url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres");
    QSqlDatabase db;
    if (m_postgres) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        // A socket folder cannot stand in the host part of an address, so it comes as the host
        // query parameter and is used only when the host part is empty.
        const QString socketDir = QUrlQuery(url).queryItemValue(QStringLiteral("host"));
        db.setHostName(url.host().isEmpty() ? socketDir : url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        // A password left out of the address comes from PGPASSWORD or ~/.pgpass, as for psql.
        if (!url.password().isEmpty())
            db.setPassword(url.password());
        // The path starts with a slash that is not part of the name: /registrations gives
        // registrations.
        db.setDatabaseName(url.path().mid(1));
    } else if (address.isEmpty() || url.scheme() == QLatin1String("sqlite")) {
        const QString path = address.isEmpty()
            ? QDir(stateDir).filePath(QStringLiteral("registrations.sqlite3"))
            : url.path();
        // SQLite creates a missing file but not its folder.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            error = QStringLiteral("cannot make the folder of %1").arg(path);
            return false;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Another connection may hold the write lock; SQLite then retries for up to 5000 ms before
        // it reports the database as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        error = QStringLiteral("unknown database address %1").arg(Describe(address, stateDir));
        return false;
    }
    if (!db.isValid() || !db.open()) {
        // The message is taken before Close, which removes the connection.
        error = Error(db.lastError());
        Close();
        return false;
    }
    // WAL with full synchronisation: a commit is on disk before the reply goes out.
    if (!m_postgres
        && (!Exec(QStringLiteral("PRAGMA journal_mode=WAL"), error)
            || !Exec(QStringLiteral("PRAGMA synchronous=FULL"), error))) {
        Close();
        return false;
    }
    if (!Migrate(error)) {
        Close();
        return false;
    }
    if (!Prepare(db, error)) {
        Close();
        return false;
    }
    return true;
}

// Prepares the statements once per connection; the order of their placeholders is the order in
// which StoreOne and StoreAll must bind. The batch statement uses PostgreSQL syntax and is
// prepared only there.
bool RegistrationStore::Prepare(const QSqlDatabase& db, QString& error)
{
    m_findDuplicate = std::make_unique<QSqlQuery>(db);
    m_insert = std::make_unique<QSqlQuery>(db);
    m_insertBatch = std::make_unique<QSqlQuery>(db);
    // "number + 0": ordered by the key itself, a planner may walk the whole table in number
    // order looking for a digest that is not there; this keeps the probe on the digest index.
    // On PostgreSQL a whole batch is one statement: for each registration, given as arrays, the
    // first copy within the window or else a new row. It runs under the batch's digest locks,
    // taken by an earlier statement, so its snapshot sees every commit that decided them.
    const QString batch = QStringLiteral(
        "WITH input AS (SELECT * FROM unnest(?::text[], ?::text[], ?::text[], ?::text[], "
        "?::text[], ?::text[], ?::text[], ?::text[]) WITH ORDINALITY AS t(transport, peer, "
        "kind, product, headers, fields, raw, digest, i)), found AS (SELECT input.digest, "
        "f.number, f.received FROM input CROSS JOIN LATERAL (SELECT number, received FROM "
        "registrations r WHERE r.digest = input.digest AND r.received >= ?::text ORDER BY "
        "number + 0 LIMIT 1) f), added AS (INSERT INTO registrations (received, transport, peer, "
        "kind, product, headers, fields, raw, digest) SELECT ?::text, transport, peer, kind, "
        "product, headers, fields, decode(raw, 'hex'), digest FROM input WHERE NOT EXISTS "
        "(SELECT 1 FROM found WHERE found.digest = input.digest) ORDER BY i RETURNING digest, "
        "number, received) SELECT digest, number, received, 1 FROM found UNION ALL SELECT "
        "digest, number, received, 0 FROM added");
    if (!m_findDuplicate->prepare(QStringLiteral(
            "SELECT number, received FROM registrations WHERE digest = ? AND received >= ? "
            "ORDER BY number + 0 LIMIT 1"))
        || !m_insert->prepare(
            QStringLiteral("INSERT INTO registrations (received, transport, peer, kind, product, "
                           "headers, fields, raw, digest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "RETURNING number"))
        || (m_postgres && !m_insertBatch->prepare(batch))) {
        // Preparation stops at the first failure, so at most one of the queries carries an error;
        // this finds which.
        error = Error(m_insert->lastError().isValid()
                ? m_insert->lastError()
                : (m_findDuplicate->lastError().isValid() ? m_findDuplicate->lastError()
                                                          : m_insertBatch->lastError()));
        return false;
    }
    return true;
}

bool RegistrationStore::Exec(const QString& sql, QString& error)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (query.exec(sql))
        return true;
    error = Error(query.lastError());
    return false;
}

QString RegistrationStore::SchemaVersionQuery()
{
    return QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version");
}

// Reads the version and applies the missing steps under one lock and in one transaction, so a
// failing step undoes those before it and the database stays at its old version. A database at
// version 1 gets steps 2 and 3; a new one, where the query gives 0, gets them all.
bool RegistrationStore::Migrate(QString& error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // IMMEDIATE takes SQLite's write lock at the start, so a second instance waits here and then
    // reads the version the first one left. On PostgreSQL the advisory lock below does this work,
    // and the end of the transaction releases it.
    const QString begin = m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
    if (!Exec(begin, error))
        return false;
    auto fail = [&]() {
        QString ignored;
        (void)Exec(QStringLiteral("ROLLBACK"), ignored);
        return false;
    };
    if (m_postgres
        && !Exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock), error))
        return fail();
    if (!Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT "
                             "NULL, applied TEXT NOT NULL)"),
            error))
        return fail();
    QSqlQuery current(db);
    if (!current.exec(SchemaVersionQuery()) || !current.next()) {
        error = Error(current.lastError());
        return fail();
    }
    const int version = current.value(0).toInt();
    // Ends the read before the steps change the schema, so that no open cursor stands in their
    // way.
    current.finish();
    for (const Migration& step : kMigrations) {
        if (step.version <= version)
            continue;
        QSqlQuery record(db);
        if (!Exec(QString::fromLatin1(m_postgres ? step.postgres : step.sqlite), error)
            || !record.prepare(
                QStringLiteral("INSERT INTO schema_version (version, applied) VALUES (?, ?)"))) {
            return fail();
        }
        record.addBindValue(step.version);
        record.addBindValue(Now());
        if (!record.exec()) {
            error = Error(record.lastError());
            return fail();
        }
    }
    return Exec(QStringLiteral("COMMIT"), error) || fail();
}

QString RegistrationStore::BeginAndLock(const std::vector<IncomingRegistration>& batch)
{
    // Instances and writers sharing the database see each other's retries: one digest is
    // decided by one transaction at a time. Taken in key order, so two batches never wait on
    // each other, and with the BEGIN in one round trip. The keys are the service's own numbers.
    std::vector<qint64> keys;
    // The first 16 hex digits of the digest are 64 bits, cast to the signed type that the lock
    // takes: sixteen f digits become -1. Two digests that share these digits merely wait for each
    // other, since the duplicate test compares the whole digest.
    for (const IncomingRegistration& registration : batch)
        keys.push_back(static_cast<qint64>(registration.digest.left(16).toULongLong(nullptr, 16)));
    std::sort(keys.begin(), keys.end());
    // Copies of one registration give the same key; one lock for them is enough.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList list;
    for (qint64 key : keys)
        list << QString::number(key);
    return QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(k) FROM unnest('{%1}'::bigint[]) k")
        .arg(list.join(u','));
}

// Looks for a copy no older than the cutoff and inserts only when there is none. It relies on the
// lock that StoreBatch took with its BEGIN; without it, two writers could both find nothing and
// both insert. Earlier inserts of the same transaction are visible here, so a copy later in the
// batch is found as well.
bool RegistrationStore::StoreOne(const IncomingRegistration& registration, const QString& now,
    const QString& cutoff, StoreResult& result, QString& error)
{
    m_findDuplicate->addBindValue(registration.digest);
    m_findDuplicate->addBindValue(cutoff);
    if (!m_findDuplicate->exec()) {
        error = Error(m_findDuplicate->lastError());
        return false;
    }
    if (m_findDuplicate->next()) {
        // A retry gets the number and the time of the first copy, not the present time.
        result = { true, m_findDuplicate->value(0).toLongLong(), true,
            m_findDuplicate->value(1).toString() };
        // The values are read before finish() discards the row; the statement must not stay active
        // into the COMMIT and is used again for the next registration.
        m_findDuplicate->finish();
        return true;
    }
    m_findDuplicate->finish();
    for (const QVariant& value :
        { QVariant(now), QVariant(registration.transport), QVariant(registration.peer),
            QVariant(registration.kind), QVariant(registration.product),
            QVariant(registration.headersJson), QVariant(registration.fieldsJson),
            QVariant(registration.raw), QVariant(registration.digest) })
        m_insert->addBindValue(value);
    // The insert returns a row with the new number, so a missing row is a failure too.
    if (!m_insert->exec() || !m_insert->next()) {
        error = Error(m_insert->lastError());
        return false;
    }
    result = { true, m_insert->value(0).toLongLong(), false, now };
    m_insert->finish();
    return true;
}

// Stores a whole batch with one statement. Distinct registrations are turned into parallel arrays,
// one per column, and the rows that come back are matched by digest, since their order is not that
// of the batch. Needs the digest locks to be held and results to be as long as the batch.
bool RegistrationStore::StoreAll(const std::vector<IncomingRegistration>& batch, const QString& now,
    const QString& cutoff, std::vector<StoreResult>& results, QString& error)
{
    // Copies of one registration within the batch go to the database once and share its answer.
    QHash<QString, StoreResult> answers;
    std::vector<QStringList> columns(8);
    for (const IncomingRegistration& registration : batch) {
        if (answers.contains(registration.digest))
            continue;
        // An empty answer marks the digest as sent; the row from the database replaces it below.
        answers.insert(registration.digest, StoreResult {});
        // This order must match the column names after unnest in the batch statement. The raw
        // bytes travel as hex because the arrays hold text, and the statement decodes them again.
        const QString values[] = { registration.transport, registration.peer, registration.kind,
            registration.product, registration.headersJson, registration.fieldsJson,
            QString::fromLatin1(registration.raw.toHex()), registration.digest };
        for (std::size_t column = 0; column < columns.size(); ++column)
            columns[column] << values[column];
    }
    for (const QStringList& column : columns)
        m_insertBatch->addBindValue(TextArray(column));
    // The cutoff comes before the time because the search for copies stands before the insert in
    // the statement.
    m_insertBatch->addBindValue(cutoff);
    m_insertBatch->addBindValue(now);
    if (!m_insertBatch->exec()) {
        error = Error(m_insertBatch->lastError());
        return false;
    }
    qsizetype answered = 0;
    while (m_insertBatch->next()) {
        // The fourth column tells where a row comes from: 1 for a copy found, 0 for a row just
        // added.
        answers[m_insertBatch->value(0).toString()] = { true, m_insertBatch->value(1).toLongLong(),
            m_insertBatch->value(3).toInt() == 1, m_insertBatch->value(2).toString() };
        ++answered;
    }
    m_insertBatch->finish();
    // Each distinct digest must come back once, as found or as added. With 3 distinct digests and
    // 2 rows, the batch fails and is rolled back rather than leaving a registration without a
    // number.
    if (answered != answers.size()) {
        error = QStringLiteral("the store answered %1 of %2 registrations")
                    .arg(answered)
                    .arg(answers.size());
        return false;
    }
    QSet<QString> seen;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        results[i] = answers.value(batch[i].digest);
        // A later copy in the same batch is a retry of the first.
        if (seen.contains(batch[i].digest))
            results[i].duplicate = true;
        seen.insert(batch[i].digest);
    }
    return true;
}

// Stores all of the batch or nothing. On success results[i] answers batch[i]; on failure the
// results are as many but all have ok false, so no number from a rolled-back insert gets out. One
// time serves the whole batch.
bool RegistrationStore::StoreBatch(const std::vector<IncomingRegistration>& batch, qint64 windowMs,
    std::vector<StoreResult>& results, QString& error)
{
    results.assign(batch.size(), StoreResult {});
    if (!IsOpen()) {
        error = QStringLiteral("the database is not open");
        return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString nowText = now.toString(Qt::ISODateWithMs);
    // With a window of 60000 ms and a time of 10:05:00.000, the cutoff is 10:04:00.000; a copy
    // received exactly then still counts as a duplicate.
    const QString cutoff = now.addMSecs(-windowMs).toString(Qt::ISODateWithMs);
    const QString begin = m_postgres ? BeginAndLock(batch) : QStringLiteral("BEGIN IMMEDIATE");
    if (!Exec(begin, error))
        return false;
    // One registration alone goes by the two plain statements, cheaper than the batch's one.
    const bool whole = m_postgres && batch.size() > 1;
    // For a whole batch StoreAll alone decides ok and the loop below is skipped; otherwise ok
    // starts true and the loop stops at the first failure.
    bool ok = !whole || StoreAll(batch, nowText, cutoff, results, error);
    for (std::size_t i = 0; ok && !whole && i < batch.size(); ++i)
        ok = StoreOne(batch[i], nowText, cutoff, results[i], error);
    if (ok && Exec(QStringLiteral("COMMIT"), error))
        return true;
    // Reached when a statement or the COMMIT itself failed. The rollback's own message is dropped
    // so that error keeps the first cause.
    QString ignored;
    (void)Exec(QStringLiteral("ROLLBACK"), ignored);
    results.assign(batch.size(), StoreResult {});
    return false;
}

// Writes the registrations in number order, as CSV with a header line or as one JSON object per
// line. The lower limit is inclusive and is compared as text, so since must have the form
// NormaliseTime gives; an empty since or product does not filter. rows counts the lines written so
// far, even when a later one fails.
bool RegistrationStore::Export(Format format, const QString& since, const QString& product,
    std::FILE* out, qint64& rows, QString& error)
{
    rows = 0;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    // Forward only: the rows stream through, none are held.
    query.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT number, received, transport, peer, kind, product, "
                                 "headers, fields FROM registrations WHERE received >= ?");
    if (!product.isEmpty())
        sql += QStringLiteral(" AND product = ?");
    sql += QStringLiteral(" ORDER BY number");
    if (!query.prepare(sql)) {
        error = Error(query.lastError());
        return false;
    }
    // A null text would bind as NULL, which no row is greater than.
    query.addBindValue(since.isEmpty() ? QStringLiteral("") : since);
    if (!product.isEmpty())
        query.addBindValue(product);
    if (!query.exec()) {
        error = Error(query.lastError());
        return false;
    }
    static const char* const kColumns[]
        = { "number", "received", "transport", "peer", "kind", "product", "headers", "fields" };
    if (format == Format::Csv
        && !Write(out, "number,received,transport,peer,kind,product,headers,fields\n")) {
        error = QStringLiteral("cannot write the export");
        return false;
    }
    while (query.next()) {
        QByteArray line;
        if (format == Format::Csv) {
            for (int column = 0; column < 8; ++column) {
                if (column > 0)
                    line += ',';
                // In CSV the headers and fields stay JSON text inside one quoted field.
                line += CsvField(query.value(column).toString());
            }
        } else {
            QJsonObject object;
            // The number goes in as a JSON number, the next five columns as strings.
            object.insert(QLatin1String(kColumns[0]), query.value(0).toLongLong());
            for (int column = 1; column < 6; ++column)
                object.insert(QLatin1String(kColumns[column]), query.value(column).toString());
            for (int column = 6; column < 8; ++column) {
                // These columns already hold JSON. Parsing them nests real arrays in the object;
                // inserted as they are, they would become strings full of escaped quotes.
                object.insert(QLatin1String(kColumns[column]),
                    QJsonDocument::fromJson(query.value(column).toString().toUtf8()).array());
            }
            line = QJsonDocument(object).toJson(QJsonDocument::Compact);
        }
        line += '\n';
        if (!Write(out, line)) {
            error = QStringLiteral("cannot write the export");
            return false;
        }
        ++rows;
    }
    // next() returns false at the end of the rows and also on an error; only the query's error
    // tells a complete export from one cut short.
    if (query.lastError().isValid()) {
        error = Error(query.lastError());
        return false;
    }
    return std::fflush(out) == 0;
}

// Counts the registrations per day and product. The first ten characters of the time are its date,
// so 2024-05-01T23:30:00.000Z counts for 2024-05-01, and the days are UTC days.
bool RegistrationStore::Stats(std::FILE* out, QString& error)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT substr(received, 1, 10) AS day, product, COUNT(*) FROM registrations "
            "GROUP BY substr(received, 1, 10), product ORDER BY day, product"))) {
        error = Error(query.lastError());
        return false;
    }
    if (!Write(out, "day product count\n")) {
        error = QStringLiteral("cannot write the statistics");
        return false;
    }
    while (query.next()) {
        const QString product = query.value(1).toString();
        // An empty product is shown as a dash, so that the line keeps its middle column.
        const QByteArray line = query.value(0).toString().toUtf8() + ' '
            + (product.isEmpty() ? QByteArray("-") : product.toUtf8()) + ' '
            + QByteArray::number(query.value(2).toLongLong()) + '\n';
        if (!Write(out, line)) {
            error = QStringLiteral("cannot write the statistics");
            return false;
        }
    }
    return std::fflush(out) == 0;
}

} // namespace service
