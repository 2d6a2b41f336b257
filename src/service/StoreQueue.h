#pragma once

#include "service/Registration.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace service {

class RegistrationStore;

/// The writers: threads, each with its own database connection, that commit what the
/// connections hand them, as many as are waiting in one transaction, and only then tell each
/// its result, on the thread of the context object it gave.
class StoreQueue {
public:
    using Done = std::function<void(const StoreResult&)>;

    struct Settings {
        QString address;
        QString stateDir;
        qint64 duplicateWindowMs = 0;
        /// How long a lost database is left before the next try to reopen it.
        int reopenMs = 1000;
        /// Writer threads, each committing batches on its own connection.
        int writers = 1;
    };

    explicit StoreQueue(Settings settings);
    ~StoreQueue();
    StoreQueue(const StoreQueue&) = delete;
    StoreQueue& operator=(const StoreQueue&) = delete;

    /// Opens the database and starts the writer. False, with the reason, when the database
    /// cannot be opened at all.
    [[nodiscard]] bool Start(QString& error);
    void Stop();

    /// Queues the registration; done runs on context's thread once its transaction has
    /// committed or failed, and not at all when context is gone by then.
    void Submit(IncomingRegistration registration, QObject* context, Done done);

    struct Counters {
        std::atomic<qint64> stored { 0 };
        std::atomic<qint64> duplicates { 0 };
        std::atomic<qint64> failed { 0 };
        std::atomic<qint64> commits { 0 };
        /// Sum of the commits' durations, in microseconds.
        std::atomic<qint64> commitMicros { 0 };
        std::atomic<bool> databaseUp { false };
    };
    const Counters& counters() const { return m_counters; }

private:
    struct Request {
        IncomingRegistration registration;
        QObject* context;
        Done done;
    };

    void Run(int writer);
    /// Commits the batch and tells each its result; false when it did not commit.
    [[nodiscard]] bool Commit(RegistrationStore& store, std::vector<Request>& batch);

    Settings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    Counters m_counters;
};

} // namespace service
