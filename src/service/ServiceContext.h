#pragma once

#include "service/ReplyRules.h"
#include "service/ServiceConfig.h"

#include <QHash>
#include <QSslConfiguration>

#include <array>
#include <atomic>
#include <mutex>

namespace service {

class StoreQueue;

/// Counts for the operator, shared by every thread.
struct Metrics {
    std::atomic<qint64> connectionsOpen { 0 };
    /// Accepted descriptors not yet closed, including those on their way to a worker.
    std::atomic<qint64> clientDescriptors { 0 };
    std::atomic<qint64> connectionsTotal { 0 };
    std::atomic<qint64> refusedByLimit { 0 };
    std::atomic<qint64> droppedIdle { 0 };
    std::atomic<qint64> droppedSlow { 0 };
    std::atomic<qint64> droppedOversize { 0 };
    std::atomic<qint64> exchangesFailed { 0 };
    std::atomic<qint64> malformed { 0 };
    std::atomic<qint64> replied { 0 };
    /// Milliseconds from the last data packet to the reply, by upper bound.
    static constexpr std::array<int, 8> kLatencyBounds = { 1, 2, 5, 10, 25, 50, 100, 1000 };
    std::array<std::atomic<qint64>, kLatencyBounds.size() + 1> latency {};
    std::atomic<qint64> latencySumMicros { 0 };
};

/// How many connections each address holds open, against the configured limit.
class AddressLimit {
public:
    explicit AddressLimit(int limit)
        : m_limit(limit)
    {
    }
    /// False when the address already holds as many as allowed.
    [[nodiscard]] bool Acquire(const QString& address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int& count = m_open[address];
        if (m_limit > 0 && count >= m_limit)
            return false;
        ++count;
        return true;
    }
    void Release(const QString& address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_open.find(address);
        if (found != m_open.end() && --found.value() <= 0)
            m_open.erase(found);
    }

private:
    std::mutex m_mutex;
    QHash<QString, int> m_open;
    int m_limit;
};

/// What every connection of the service shares.
struct ServiceContext {
    explicit ServiceContext(const ServiceConfig& serviceConfig)
        : config(serviceConfig)
        , limits(serviceConfig.perAddressLimit)
    {
    }
    ServiceConfig config;
    ReplyRules rules;
    StoreQueue* store = nullptr;
    AddressLimit limits;
    Metrics metrics;
    QSslConfiguration tls;
};

} // namespace service
