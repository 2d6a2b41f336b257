/*
 * Moves registrations from the connections' threads to writer threads that commit them in batches.
 * Submit appends to a queue under the mutex and wakes a writer; Run takes a batch, opens its store
 * if needed and calls Commit, and every result is posted back to the thread of the requester's
 * context object. The mutex guards the queue and the stop flag but is not held during database
 * work, and the counters are atomics. Stop lets the writers empty the queue before they end.
 */
#include "service/StoreQueue.h"

#include "service/Log.h"
#include "service/RegistrationStore.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace service {

namespace {

// One transaction holds at most this many registrations, so a burst does not hold back the
// first of them for long.
constexpr std::size_t kMaxBatch = 512;

} // namespace

StoreQueue::StoreQueue(Settings settings)
    : m_settings(std::move(settings))
{
}

// The writers use this object's members, and destroying a std::thread that is still joinable ends
// the process, so they are joined first.
StoreQueue::~StoreQueue()
{
    Stop();
}

bool StoreQueue::Start(QString& error)
{
    // The first opening happens here, so a wrong address stops the service at once; the
    // writer then opens its own connection.
    {
        // Lives only in this block, so it is gone before the first writer starts.
        RegistrationStore probe(QStringLiteral("brevant-service-probe"));
        if (!probe.Open(m_settings.address, m_settings.stateDir, error))
            return false;
    }
    // Set before the threads exist, since a writer opens its own store only when its first batch
    // arrives.
    m_counters.databaseUp = true;
    // A setting of 0 or less still gives one writer.
    for (int writer = 0; writer < std::max(1, m_settings.writers); ++writer)
        m_threads.emplace_back([this, writer] { Run(writer); });
    return true;
}

// The flag changes under the mutex so that a writer about to sleep cannot miss it. A second call
// finds no threads left, which is why the destructor may call it again.
void StoreQueue::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

void StoreQueue::Submit(IncomingRegistration registration, QObject* context, Done done)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({ std::move(registration), context, std::move(done) });
    }
    // Notified after the lock is released, so the woken writer need not wait for it.
    m_wake.notify_one();
}

void StoreQueue::Run(int writer)
{
    RegistrationStore store(QStringLiteral("brevant-service-writer-%1").arg(writer));
    for (;;) {
        std::vector<Request> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping alone does not end the writer: what is already queued still gets its try
            // and its answer.
            if (m_stopping && m_queue.empty())
                return;
            // Takes what is there without waiting for a full batch. With 1300 waiting and one
            // writer, the batches are 512, 512 and 276.
            while (!m_queue.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
        }
        if (!store.IsOpen()) {
            QString error;
            m_counters.databaseUp = store.Open(m_settings.address, m_settings.stateDir, error);
            if (m_counters.databaseUp)
                LogInfo(QStringLiteral("database open"));
            else
                LogWarning(QStringLiteral("database unavailable: %1").arg(error));
        }
        bool committed = false;
        if (store.IsOpen()) {
            committed = Commit(store, batch);
        } else {
            // Without a database the batch is not put back: each request counts as failed and is
            // told so with a default result.
            for (Request& request : batch) {
                ++m_counters.failed;
                Done done = std::move(request.done);
                // A queued call runs in the event loop of the context's thread, so done never runs
                // on a writer thread.
                QMetaObject::invokeMethod(
                    request.context, [done] { done(StoreResult {}); }, Qt::QueuedConnection);
            }
        }
        if (!committed) {
            // A lost connection is opened again for the next batch, after a pause that a stop
            // does not wait out.
            store.Close();
            m_counters.databaseUp = false;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(m_settings.reopenMs),
                [this] { return m_stopping; });
        }
    }
}

bool StoreQueue::Commit(RegistrationStore& store, std::vector<Request>& batch)
{
    std::vector<IncomingRegistration> registrations;
    registrations.reserve(batch.size());
    // Copies the registrations, as the batch must keep its done callbacks for the answers below.
    for (const Request& request : batch)
        registrations.push_back(request.registration);
    std::vector<StoreResult> results;
    QString error;
    QElapsedTimer timer;
    timer.start();
    // On success the results must match the registrations in number and order, because they are
    // paired by index below.
    const bool committed
        = store.StoreBatch(registrations, m_settings.duplicateWindowMs, results, error);
    // A failed commit adds its time and its count too, so the average covers every attempt.
    m_counters.commitMicros += timer.nsecsElapsed() / 1000;
    ++m_counters.commits;
    if (!committed) {
        LogWarning(QStringLiteral("commit failed, %1 registrations not acknowledged: %2")
                       .arg(batch.size())
                       .arg(error));
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // The transaction stands or falls as a whole, so a failed one gives every request a
        // default result. In a committed batch of three with one retry, stored rises by 2 and
        // duplicates by 1.
        const StoreResult result = committed ? results[i] : StoreResult {};
        if (!result.ok)
            ++m_counters.failed;
        else if (result.duplicate)
            ++m_counters.duplicates;
        else
            ++m_counters.stored;
        Done done = std::move(batch[i].done);
        QMetaObject::invokeMethod(
            batch[i].context, [done, result] { done(result); }, Qt::QueuedConnection);
    }
    return committed;
}

} // namespace service
