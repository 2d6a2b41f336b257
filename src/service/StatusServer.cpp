/*
 * Serves the health check and the metrics over plain HTTP, one request to a connection. Each
 * accepted socket is owned by the server object and given a deadline; when a whole request line
 * has arrived, Answer picks the reply, writes it and closes, and the closing deletes the socket.
 * The numbers come from atomics that other threads update, read one by one without a lock, so a
 * metrics page is not a snapshot of a single moment. Listen has to succeed before anything is
 * served.
 */
#include "service/StatusServer.h"

#include "service/Accepting.h"
#include "service/ServiceContext.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace service {

namespace {

// Upper limit on the unread bytes of one socket; a request of exactly 4096 still passes.
constexpr qint64 kMaxRequest = 4096;
// Counted from the accept, and it covers reading the request as well as sending the answer.
constexpr int kRequestMs = 2000;

// Appends one whole metric: its HELP line, its TYPE line and its single sample. Metrics with
// labels or several samples are written out by hand in MetricsText.
void Counter(
    QByteArray& out, const char* name, const char* help, qint64 value, const char* type = "counter")
{
    out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n' + name
        + ' ' + QByteArray::number(value) + '\n';
}

} // namespace

// Keeps references to both the context and the store's counters, so both must outlive this object.
StatusServer::StatusServer(ServiceContext& context, const StoreQueue::Counters& store)
    : m_context(context)
    , m_store(store)
    , m_server(new QTcpServer(this))
{
    KeepAccepting(*m_server);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied until it
        // gives null.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // A pending socket starts as a child of the QTcpServer; from here it belongs to this
            // object.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The socket is the timer's context object, so a socket deleted earlier takes its
            // timer with it and the lambda never sees a dead pointer.
            QTimer::singleShot(kRequestMs, socket, [socket] { socket->abort(); });
        }
    });
}

StatusServer::~StatusServer() = default;

bool StatusServer::Listen(const QString& address, int port, QString& error)
{
    // The port must already lie within 0 to 65535, because the cast keeps only the low 16 bits: -1
    // would turn into 65535.
    if (!m_server->listen(QHostAddress(address), static_cast<quint16>(port))) {
        error = QStringLiteral("cannot listen for the status on %1:%2: %3")
                    .arg(address)
                    .arg(port)
                    .arg(m_server->errorString());
        return false;
    }
    // Prints the port really bound, which is the only way to learn it when 0 was asked for.
    std::printf("LISTEN status %s:%u\n", m_server->serverAddress().toString().toUtf8().constData(),
        static_cast<unsigned>(m_server->serverPort()));
    // Standard output to a pipe is buffered in blocks; without the flush a waiting parent process
    // would not see the line yet.
    std::fflush(stdout);
    return true;
}

quint16 StatusServer::port() const
{
    return m_server->serverPort();
}

QByteArray StatusServer::MetricsText() const
{
    const Metrics& metrics = m_context.metrics;
    QByteArray out;
    Counter(out, "brevant_registrations_stored_total", "Registrations committed.", m_store.stored);
    Counter(out, "brevant_registrations_duplicate_total",
        "Retries recognised and answered with the first number.", m_store.duplicates);
    Counter(
        out, "brevant_store_failures_total", "Registrations whose commit failed.", m_store.failed);
    Counter(out, "brevant_connections_open", "Open client connections.", metrics.connectionsOpen,
        "gauge");
    Counter(out, "brevant_database_up", "1 while the database takes commits.",
        m_store.databaseUp ? 1 : 0, "gauge");
    out += "# HELP brevant_connection_failures_total Connections ended early, by reason.\n"
           "# TYPE brevant_connection_failures_total counter\n";
    const std::pair<const char*, qint64> reasons[]
        = { { "limit", metrics.refusedByLimit }, { "idle", metrics.droppedIdle },
              { "slow", metrics.droppedSlow }, { "oversize", metrics.droppedOversize },
              { "malformed", metrics.malformed }, { "unanswered", metrics.exchangesFailed } };
    for (const auto& [reason, count] : reasons) {
        out += QByteArray("brevant_connection_failures_total{reason=\"") + reason + "\"} "
            + QByteArray::number(count) + '\n';
    }
    out += "# HELP brevant_commit_seconds Time spent committing batches.\n"
           "# TYPE brevant_commit_seconds summary\n";
    // Microseconds become seconds with six decimals: 2500000 gives 2.500000.
    out += "brevant_commit_seconds_sum " + QByteArray::number(m_store.commitMicros / 1e6, 'f', 6)
        + "\nbrevant_commit_seconds_count " + QByteArray::number(m_store.commits.load()) + '\n';
    out += "# HELP brevant_reply_latency_seconds From the last data packet to the reply.\n"
           "# TYPE brevant_reply_latency_seconds histogram\n";
    // Each latency slot counts only its own range, while Prometheus wants every bucket to include
    // the smaller ones. With 3 replies in the first slot and 2 in the second, the buckets read 3
    // and then 5.
    qint64 cumulative = 0;
    // Runs one past the bounds on purpose: the extra slot holds what exceeded the last bound and
    // becomes +Inf. The bounds turn from milliseconds into seconds, so 25 is written as 0.025.
    for (std::size_t i = 0; i <= Metrics::kLatencyBounds.size(); ++i) {
        cumulative += metrics.latency[i];
        const QByteArray bound = i < Metrics::kLatencyBounds.size()
            ? QByteArray::number(Metrics::kLatencyBounds[i] / 1000.0)
            : QByteArray("+Inf");
        out += "brevant_reply_latency_seconds_bucket{le=\"" + bound + "\"} "
            + QByteArray::number(cumulative) + '\n';
    }
    // The count reuses the running total, so it equals the +Inf bucket even when replies are
    // recorded while the text is being built.
    out += "brevant_reply_latency_seconds_sum "
        + QByteArray::number(metrics.latencySumMicros / 1e6, 'f', 6)
        + "\nbrevant_reply_latency_seconds_count " + QByteArray::number(cumulative) + '\n';
    return out;
}

// Runs at each arrival of data and returns without an answer until a full line is there; the
// deadline set at the accept ends a wait that lasts too long.
void StatusServer::Answer(QTcpSocket* socket)
{
    if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QByteArray requestLine = socket->readLine().trimmed();
    QByteArray status = "404 Not Found";
    QByteArray body = "not found\n";
    // The space after the path makes the match exact: "/healthz" or "/health?x" gets the 404.
    if (requestLine.startsWith("GET /health ")) {
        // Read once, so the status line and the body cannot disagree if a writer changes the flag
        // in between.
        const bool up = m_store.databaseUp;
        status = up ? "200 OK" : "503 Service Unavailable";
        body = up ? "ok\n" : "database unavailable\n";
    } else if (requestLine.startsWith("GET /metrics ")) {
        status = "200 OK";
        body = MetricsText();
    }
    socket->write("HTTP/1.0 " + status + "\r\nContent-Type: text/plain; version=0.0.4\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body);
    // Qt sends the bytes still waiting before it closes, so the reply is not cut off as abort
    // would do.
    socket->disconnectFromHost();
}

} // namespace service
