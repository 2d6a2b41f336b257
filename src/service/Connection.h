#pragma once

#include "protocol/ReceivedRegistration.h"
#include "protocol/ServerExchange.h"
#include "service/Registration.h"

#include <QObject>
#include <QString>

#include <chrono>

class QTcpSocket;

namespace service {

/// Milliseconds on the monotonic clock, which the connections' time-outs run on.
[[nodiscard]] inline qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct ServiceContext;

/// One client: its socket, its side of the exchange, and its clocks. Lives on one worker's
/// thread and never waits; the worker's sweep gives it the time.
class Connection : public QObject, private ServerExchange::Peer {
    Q_OBJECT
public:
    Connection(quint64 id, QTcpSocket* socket, bool tls, ServiceContext& context, qint64 nowMs);
    ~Connection() override;

    quint64 id() const { return m_id; }
    /// Refused or ended already, and on its way out.
    [[nodiscard]] bool finished() const { return m_finished; }
    /// Starts the exchange, sends again on silence, and drops a client that is too slow.
    void Sweep(qint64 nowMs);
    /// The store's answer for this client's registration.
    void Stored(const StoreResult& result);

signals:
    void Closed(quint64 id);

private:
    void SendFrame(const ServerExchange::Bytes& frame, const char* what) override;
    void RegistrationReceived(std::vector<ServerExchange::Bytes> payloads) override;
    void ExchangeFinished(ServerExchange::Outcome outcome) override;

    void Ready();
    void ReadSome();
    void Flush();
    void Drop(const QString& reason);
    void Finish();
    void RecordLatency(qint64 ms);

    quint64 m_id;
    QTcpSocket* m_socket;
    bool m_tls;
    ServiceContext& m_context;
    ServerExchange m_exchange;
    QString m_peer;
    qint64 m_openedMs;
    qint64 m_lastInMs;
    qint64 m_lastActivityMs;
    qint64 m_startDueMs = -1;
    qint64 m_bytesIn = 0;
    qint64 m_dataDoneMs = 0;
    ReceivedRegistration m_pending;
    QString m_product;
    bool m_counted = false;
    bool m_closing = false;
    bool m_awaitingStore = false;
    bool m_finished = false;
};

} // namespace service
