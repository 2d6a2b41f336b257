#include "service/Connection.h"

#include "service/Log.h"
#include "service/ReplyRules.h"
#include "service/ServiceContext.h"
#include "service/StoreQueue.h"

#include <QSslSocket>

namespace service {

namespace {

ServerExchange::Settings ExchangeSettings(const ServiceConfig& config)
{
    ServerExchange::Settings settings;
    settings.resendLimit = config.resendLimit;
    return settings;
}

} // namespace

Connection::Connection(
    quint64 id, QTcpSocket* socket, bool tls, ServiceContext& context, qint64 nowMs)
    : m_id(id)
    , m_socket(socket)
    , m_tls(tls)
    , m_context(context)
    , m_exchange(*this, ExchangeSettings(context.config))
    , m_peer(socket->peerAddress().toString())
    , m_openedMs(nowMs)
    , m_lastInMs(nowMs)
    , m_lastActivityMs(nowMs)
{
    m_socket->setParent(this);
    // Frames are small and answered at once; waiting to fill a segment only adds latency.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ++m_context.metrics.connectionsOpen;
    ++m_context.metrics.connectionsTotal;
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::ReadSome);
    // What arrived before the peer closed is still its registration: read it first.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        ReadSome();
        Drop({});
    });
    if (!m_context.limits.Acquire(m_peer)) {
        ++m_context.metrics.refusedByLimit;
        Drop(QStringLiteral("too many connections from %1").arg(m_peer));
        return;
    }
    m_counted = true;
    if (!m_tls) {
        Ready();
        return;
    }
    auto* secure = static_cast<QSslSocket*>(m_socket);
    connect(secure, &QSslSocket::encrypted, this, &Connection::Ready);
    connect(secure, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        Drop(QStringLiteral("TLS: %1").arg(errors.value(0).errorString()));
    });
    secure->setSslConfiguration(m_context.tls);
    secure->startServerEncryption();
}

Connection::~Connection()
{
    if (m_counted)
        m_context.limits.Release(m_peer);
    --m_context.metrics.connectionsOpen;
    --m_context.metrics.clientDescriptors;
}

void Connection::Ready()
{
    // Only a modem drains its line after it connects; the internet method reads at once.
    const int delayMs = m_tls ? 0 : m_context.config.startDelayMs;
    m_startDueMs = m_openedMs + delayMs;
    if (delayMs == 0)
        Sweep(m_openedMs);
}

void Connection::Sweep(qint64 nowMs)
{
    if (m_closing)
        return;
    if (m_startDueMs >= 0 && nowMs >= m_startDueMs) {
        m_startDueMs = -1;
        m_exchange.Start();
        m_lastActivityMs = nowMs;
    }
    const ServiceConfig& config = m_context.config;
    // While the store works the client is waiting on us, not idle.
    const bool storing = m_exchange.state() == ServerExchange::State::Storing;
    if (!storing && nowMs - m_lastInMs >= config.idleMs) {
        ++m_context.metrics.droppedIdle;
        Drop(QStringLiteral("idle"));
    } else if (!storing && nowMs - m_openedMs >= config.exchangeMs) {
        ++m_context.metrics.droppedSlow;
        Drop(QStringLiteral("too slow"));
    } else if (m_exchange.AwaitingClient() && nowMs - m_lastActivityMs >= config.silenceMs) {
        m_lastActivityMs = nowMs;
        m_exchange.Silence();
    }
    Flush();
}

void Connection::ReadSome()
{
    const qint64 nowMs = SteadyMs();
    while (!m_closing && m_socket->bytesAvailable() > 0) {
        char buffer[4096];
        const qint64 count = m_socket->read(buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_bytesIn += count;
        if (m_bytesIn > m_context.config.maxConnectionBytes) {
            ++m_context.metrics.droppedOversize;
            Drop(QStringLiteral("sent too much"));
            return;
        }
        m_lastInMs = nowMs;
        m_lastActivityMs = nowMs;
        m_exchange.Feed(
            reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(count));
    }
    Flush();
}

void Connection::SendFrame(const ServerExchange::Bytes& frame, const char* /*what*/)
{
    if (m_closing)
        return;
    m_socket->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
}

void Connection::Flush()
{
    // The client waits for each frame before it sends the next: what a pass made goes out at
    // its end, not on the loop's next pass. Last in each pass, as a failed write may close us.
    if (!m_closing)
        m_socket->flush();
}

void Connection::RegistrationReceived(std::vector<ServerExchange::Bytes> payloads)
{
    IncomingRegistration incoming;
    QString error;
    const QString transport = m_tls ? QStringLiteral("tls") : QStringLiteral("tcp");
    if (!MakeIncoming(payloads, transport, m_peer, incoming, error)) {
        ++m_context.metrics.malformed;
        Drop(QStringLiteral("refused: %1").arg(error));
        return;
    }
    m_dataDoneMs = SteadyMs();
    m_pending = DecodeRegistration(payloads);
    m_product = incoming.product;
    m_awaitingStore = true;
    const QStringList oddTags = incoming.oddTags;
    // The connection stays alive until the store answers, so the answer always finds it.
    m_context.store->Submit(std::move(incoming), this, [this, oddTags](const StoreResult& result) {
        if (result.ok && !oddTags.isEmpty()) {
            LogWarning(QStringLiteral("registration %1: fields %2 hold bytes code page "
                                      "1252 leaves unassigned; stored as C1 controls")
                           .arg(result.number)
                           .arg(oddTags.join(u',')));
        }
        Stored(result);
    });
}

void Connection::Stored(const StoreResult& result)
{
    m_awaitingStore = false;
    if (m_closing) {
        Finish();
        return;
    }
    if (!result.ok) {
        // No reply: the wizard reports a failure and its user can try again.
        Drop(QStringLiteral("not stored"));
        return;
    }
    m_exchange.Reply(
        m_context.rules.Build(m_pending, m_product, result.number, result.received.left(10)));
    const qint64 nowMs = SteadyMs();
    RecordLatency(nowMs - m_dataDoneMs);
    m_lastInMs = nowMs;
    m_lastActivityMs = nowMs;
    ++m_context.metrics.replied;
    Flush();
}

void Connection::ExchangeFinished(ServerExchange::Outcome outcome)
{
    if (outcome == ServerExchange::Outcome::Failed) {
        ++m_context.metrics.exchangesFailed;
        Drop(QStringLiteral("the client stopped answering"));
        return;
    }
    m_closing = true;
    m_socket->disconnectFromHost();
    Finish();
}

void Connection::Drop(const QString& reason)
{
    if (!reason.isEmpty())
        LogInfo(QStringLiteral("connection from %1 dropped: %2").arg(m_peer, reason));
    m_exchange.Stop();
    if (!m_closing) {
        m_closing = true;
        m_socket->abort();
    }
    Finish();
}

void Connection::Finish()
{
    // The store's answer must find this object, so it outlives a submitted registration.
    if (m_finished || m_awaitingStore)
        return;
    m_finished = true;
    emit Closed(m_id);
    deleteLater();
}

void Connection::RecordLatency(qint64 ms)
{
    Metrics& metrics = m_context.metrics;
    std::size_t bucket = 0;
    while (bucket < Metrics::kLatencyBounds.size() && ms > Metrics::kLatencyBounds[bucket])
        ++bucket;
    ++metrics.latency[bucket];
    metrics.latencySumMicros += ms * 1000;
}

} // namespace service
