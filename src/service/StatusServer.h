#pragma once

#include "service/StoreQueue.h"

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace service {

struct ServiceContext;

/// A small HTTP endpoint for the balancer and the operator: GET /health answers 200 while the
/// database takes commits and 503 when it does not; GET /metrics gives the counts in
/// Prometheus' text format.
class StatusServer : public QObject {
    Q_OBJECT
public:
    StatusServer(ServiceContext& context, const StoreQueue::Counters& store);
    ~StatusServer() override;

    [[nodiscard]] bool Listen(const QString& address, int port, QString& error);
    /// The metrics text, as /metrics serves it.
    QByteArray MetricsText() const;
    quint16 port() const;

private:
    void Answer(QTcpSocket* socket);

    ServiceContext& m_context;
    const StoreQueue::Counters& m_store;
    QTcpServer* m_server;
};

} // namespace service
