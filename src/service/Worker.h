#pragma once

#include "service/Registration.h"

#include <QObject>

#include <unordered_map>

class QTimer;

namespace service {

class Connection;
struct ServiceContext;

/// One event loop's share of the connections. Its thread runs the loop; the listener hands it
/// accepted sockets; one timer gives every connection the time.
class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(ServiceContext& context);
    ~Worker() override;

    /// On the worker's thread: takes over an accepted socket.
    void Adopt(qintptr descriptor, bool tls);
    /// On the worker's thread: starts the sweep timer.
    void Begin();
    /// On the worker's thread: closes every connection.
    void End();

private:
    void Sweep();

    ServiceContext& m_context;
    QTimer* m_sweep;
    std::unordered_map<quint64, Connection*> m_connections;
    quint64 m_nextId = 1;
};

} // namespace service
