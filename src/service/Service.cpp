#include "service/Service.h"

#include "service/Accepting.h"
#include "service/Log.h"
#include "service/RegistrationStore.h"
#include "service/ServiceContext.h"
#include "service/StatusServer.h"
#include "service/StoreQueue.h"
#include "service/Worker.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace service {

namespace {

/// Hands every accepted descriptor on instead of making a socket on the listener's thread.
class Listener : public QTcpServer {
public:
    Listener(std::function<void(qintptr)> accept, QObject* parent)
        : QTcpServer(parent)
        , m_accept(std::move(accept))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_accept(descriptor); }

private:
    std::function<void(qintptr)> m_accept;
};

// Descriptors kept for the database, the status port and the files the service opens.
constexpr qint64 kReserved = 128;
constexpr qint64 kResumeRoom = 16;
constexpr int kResumeCheckMs = 100;

void Announce(const char* what, const QTcpServer& server)
{
    std::printf("LISTEN %s %s:%u\n", what, server.serverAddress().toString().toUtf8().constData(),
        static_cast<unsigned>(server.serverPort()));
    std::fflush(stdout);
}

} // namespace

quint64 RaiseOpenFileLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return static_cast<quint64>(limit.rlim_cur);
}

Service::Service(const ServiceConfig& config)
    : m_context(std::make_unique<ServiceContext>(config))
{
}

Service::~Service()
{
    Stop();
}

bool Service::LoadTls(QString& error)
{
    const ServiceConfig& config = m_context->config;
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(config.certificatePath);
    QFile keyFile(config.keyPath);
    if (chain.isEmpty()) {
        error = QStringLiteral("no certificate in %1").arg(config.certificatePath);
        return false;
    }
    if (!keyFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(config.keyPath);
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key;
    for (QSsl::KeyAlgorithm algorithm : { QSsl::Rsa, QSsl::Ec, QSsl::Dsa }) {
        key = QSslKey(pem, algorithm);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        error = QStringLiteral("no private key in %1").arg(config.keyPath);
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_context->tls = tls;
    return true;
}

bool Service::Listen(bool tls, int port, QString& error)
{
    auto* listener
        = new Listener([this, tls](qintptr descriptor) { Dispatch(descriptor, tls); }, this);
    // Bursts of wizards connecting at once must not find the queue full.
    listener->setListenBacklogSize(4096);
    KeepAccepting(*listener);
    const QHostAddress address(m_context->config.listenAddress);
    if (address.isNull() || !listener->listen(address, static_cast<quint16>(port))) {
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(m_context->config.listenAddress)
                    .arg(port)
                    .arg(listener->errorString());
        delete listener;
        return false;
    }
    m_listeners.push_back(listener);
    m_ports.insert(tls ? QStringLiteral("tls") : QStringLiteral("tcp"), listener->serverPort());
    Announce(tls ? "tls" : "tcp", *listener);
    return true;
}

bool Service::Start(QString& error)
{
    const ServiceConfig& config = m_context->config;
    rlimit openFiles {};
    if (::getrlimit(RLIMIT_NOFILE, &openFiles) == 0 && openFiles.rlim_cur != RLIM_INFINITY)
        m_maxClients = std::max<qint64>(kResumeRoom * 2, qint64(openFiles.rlim_cur) - kReserved);
    m_resume = new QTimer(this);
    m_resume->setInterval(kResumeCheckMs);
    connect(m_resume, &QTimer::timeout, this, &Service::ResumeWhenRoom);
    if (!m_context->rules.Load(config.replies, error))
        return false;
    const bool tls = config.tlsPort >= 0 && !config.certificatePath.isEmpty();
    if (config.tlsPort >= 0 && config.certificatePath.isEmpty() && config.tcpPort < 0) {
        error = QStringLiteral("nothing to listen on: TLS needs a certificate and key");
        return false;
    }
    if (tls && !LoadTls(error))
        return false;
    // SQLite takes one writer at a time; PostgreSQL commits several transactions at once.
    const bool postgres = config.database.startsWith(QLatin1String("postgres"));
    const int writers = config.writers > 0 ? config.writers : (postgres ? 4 : 1);
    m_store = std::make_unique<StoreQueue>(StoreQueue::Settings {
        config.database, config.stateDir, config.duplicateWindowMs, 1000, writers });
    if (!m_store->Start(error))
        return false;
    m_context->store = m_store.get();
    LogInfo(QStringLiteral("storing in %1")
                .arg(RegistrationStore::Describe(config.database, config.stateDir)));
    for (int i = 0; i < config.workers; ++i) {
        auto* thread = new QThread;
        auto* worker = new Worker(*m_context);
        worker->moveToThread(thread);
        thread->start();
        QMetaObject::invokeMethod(worker, &Worker::Begin, Qt::QueuedConnection);
        m_threads.push_back(thread);
        m_workers.push_back(worker);
    }
    if ((tls && !Listen(true, config.tlsPort, error))
        || (config.tcpPort >= 0 && !Listen(false, config.tcpPort, error)))
        return false;
    if (config.statusPort >= 0) {
        m_status = std::make_unique<StatusServer>(*m_context, m_store->counters());
        if (!m_status->Listen(config.listenAddress, config.statusPort, error))
            return false;
        m_ports.insert(QStringLiteral("status"), m_status->port());
    }
    return true;
}

quint16 Service::Port(const QString& what) const
{
    return m_ports.value(what, 0);
}

void Service::Dispatch(qintptr descriptor, bool tls)
{
    // Out of descriptors the listener would find its queue readable and fail to accept, over
    // and over: it pauses before that, and the waiting clients stay queued. Those it took in
    // the same burst beyond the limit are closed at once, as a busy line, and retry.
    Metrics& metrics = m_context->metrics;
    if (metrics.clientDescriptors >= m_maxClients) {
        ::close(static_cast<int>(descriptor));
        ++metrics.refusedByLimit;
        PauseAccepting();
        return;
    }
    if (++metrics.clientDescriptors >= m_maxClients)
        PauseAccepting();
    Worker* worker = m_workers[m_nextWorker++ % m_workers.size()];
    QMetaObject::invokeMethod(
        worker, [worker, descriptor, tls] { worker->Adopt(descriptor, tls); },
        Qt::QueuedConnection);
}

void Service::PauseAccepting()
{
    if (m_paused)
        return;
    m_paused = true;
    LogWarning(QStringLiteral("%1 clients open, the most the limit of open files allows: new "
                              "connections wait")
                   .arg(m_context->metrics.clientDescriptors.load()));
    for (QTcpServer* listener : m_listeners)
        listener->pauseAccepting();
    m_resume->start();
}

void Service::ResumeWhenRoom()
{
    // A little room first, so that the listeners do not pause again at once.
    if (m_context->metrics.clientDescriptors >= m_maxClients - kResumeRoom)
        return;
    m_resume->stop();
    m_paused = false;
    LogInfo(QStringLiteral("accepting connections again"));
    for (QTcpServer* listener : m_listeners)
        listener->resumeAccepting();
}

void Service::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_resume)
        m_resume->stop();
    for (QTcpServer* listener : m_listeners)
        listener->close();
    m_status.reset();
    // The writer finishes what it holds first, so every answer is posted before the workers
    // and their connections go.
    if (m_store)
        m_store->Stop();
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        Worker* worker = m_workers[i];
        // Ended and deleted in its own thread, before that thread's loop stops: a deferred
        // delete posted now could be left unrun when the loop quits.
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->End();
                delete worker;
            },
            Qt::BlockingQueuedConnection);
        m_threads[i]->quit();
        m_threads[i]->wait();
        delete m_threads[i];
    }
    m_workers.clear();
    m_threads.clear();
}

} // namespace service
