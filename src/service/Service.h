#pragma once

#include "service/ServiceConfig.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <limits>
#include <memory>
#include <vector>

class QThread;
class QTimer;
class QTcpServer;

namespace service {

class StatusServer;
class StoreQueue;
class Worker;
struct ServiceContext;

/// Raises the soft limit of open files to the hard one, since every client holds one; returns
/// the limit now in force.
quint64 RaiseOpenFileLimit();

/// The running service: its listeners on the main thread, its workers each on a thread of
/// their own, and the store's writer.
class Service : public QObject {
    Q_OBJECT
public:
    explicit Service(const ServiceConfig& config);
    ~Service() override;

    /// Opens the database and the listeners; each listener's address is printed as
    /// "LISTEN tls|tcp|status ADDRESS:PORT" on standard output. False, with the reason.
    [[nodiscard]] bool Start(QString& error);
    void Stop();

    /// The port a listener took ("tls", "tcp" or "status"); 0 when it is not listening.
    quint16 Port(const QString& what) const;
    const ServiceContext& context() const { return *m_context; }

private:
    [[nodiscard]] bool Listen(bool tls, int port, QString& error);
    [[nodiscard]] bool LoadTls(QString& error);
    void Dispatch(qintptr descriptor, bool tls);
    void PauseAccepting();
    void ResumeWhenRoom();

    std::unique_ptr<ServiceContext> m_context;
    std::unique_ptr<StoreQueue> m_store;
    std::unique_ptr<StatusServer> m_status;
    std::vector<QThread*> m_threads;
    std::vector<Worker*> m_workers;
    std::vector<QTcpServer*> m_listeners;
    QMap<QString, quint16> m_ports;
    std::size_t m_nextWorker = 0;
    bool m_stopped = false;
    /// Clients at once that the limit of open files leaves room for.
    qint64 m_maxClients = std::numeric_limits<qint64>::max();
    bool m_paused = false;
    QTimer* m_resume = nullptr;
};

} // namespace service
