/*
 * Runs a share of the client connections on one thread. Adopt wraps an accepted descriptor in a
 * socket and a Connection, which stays in the map until its Closed signal removes it; meanwhile
 * the sweep timer hands it the current time. The map has no lock, so Begin, Adopt, Sweep and End
 * must all run on the worker's thread.
 */
#include "service/Worker.h"

#include "service/Connection.h"
#include "service/Log.h"
#include "service/ServiceContext.h"

#include <QSslSocket>
#include <QTimer>

#include <unistd.h>

namespace service {

namespace {

// Time-outs are seconds long; a tenth of a second is fine enough for them.
constexpr int kSweepMs = 100;

} // namespace

Worker::Worker(ServiceContext& context)
    : m_context(context)
    , m_sweep(new QTimer(this))
{
    // Only set up here; a QTimer has to be started on the thread it lives in, which Begin does.
    m_sweep->setInterval(kSweepMs);
    connect(m_sweep, &QTimer::timeout, this, &Worker::Sweep);
}

Worker::~Worker() = default;

void Worker::Begin()
{
    m_sweep->start();
}

void Worker::End()
{
    m_sweep->stop();
    // Walks a copy, since a Closed signal during the deletion would erase from the member map and
    // upset the loop.
    const auto open = m_connections;
    for (const auto& [id, connection] : open)
        delete connection;
    m_connections.clear();
}

void Worker::Adopt(qintptr descriptor, bool tls)
{
    QTcpSocket* socket = tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        LogWarning(QStringLiteral("cannot take a connection: %1").arg(socket->errorString()));
        delete socket;
        ::close(static_cast<int>(descriptor));
        // No Connection exists yet to give the descriptor back, so this path closes it and
        // corrects the count itself.
        --m_context.metrics.clientDescriptors;
        return;
    }
    const quint64 id = m_nextId++;
    auto* connection = new Connection(id, socket, tls, m_context, SteadyMs());
    // A connection can finish inside its constructor, before Closed is connected below; entered in
    // the map, it would never be taken out.
    if (connection->finished())
        return;
    connection->setParent(this);
    connect(connection, &Connection::Closed, this,
        [this](quint64 closed) { m_connections.erase(closed); });
    m_connections.emplace(id, connection);
}

void Worker::Sweep()
{
    // One reading of the clock serves the whole pass.
    const qint64 now = SteadyMs();
    // A sweep may close connections; walk a copy of the ids.
    std::vector<Connection*> open;
    open.reserve(m_connections.size());
    for (const auto& [id, connection] : m_connections)
        open.push_back(connection);
    for (Connection* connection : open) {
        // An earlier step of this pass may have finished this one. The copy holds plain pointers,
        // so a finished connection must not be destroyed before the pass ends.
        if (!connection->finished())
            connection->Sweep(now);
    }
}

} // namespace service
