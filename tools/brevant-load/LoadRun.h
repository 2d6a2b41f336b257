#pragma once

#include "brevant-load/LoadClient.h"

#include <QString>

#include <functional>
#include <vector>

namespace load {

struct RunSettings {
    Target target;
    int clients = 1;
    /// Registrations in all; the run also ends at its time limit.
    qint64 count = 100;
    int limitMs = 60000;
    /// Registrations per second started in all, for a fixed load; 0 for as fast as answered.
    double rate = 0;
    /// A client that has not finished by then counts as failed.
    int clientTimeoutMs = 20000;
    QString product = QStringLiteral("LDGL");
    /// Serials start here, so runs against one database do not repeat each other.
    qint64 firstSerial = 0;
    /// A registration that failed is sent again, the same one, this many more times at most,
    /// as a user retries after a failure.
    int retries = 0;
    /// Threads the clients are shared among, each with its own event loop, so that the load
    /// generator is not what limits a fast service.
    int threads = 1;
    /// Runs on the run's thread after each acknowledged registration, with the count so far
    /// (with several threads: on each, with that thread's count).
    std::function<void(qint64 completed)> onCompleted;
};

struct RunResult {
    qint64 completed = 0;
    qint64 failed = 0;
    /// Attempts that failed and were sent again.
    qint64 retried = 0;
    double seconds = 0;
    std::vector<qint64> latencyMicros;
    /// The number each acknowledged registration got, and its serial, in the same order.
    std::vector<qint64> numbers;
    std::vector<qint64> serials;
    QString firstError;

    double Rate() const { return seconds > 0 ? completed / seconds : 0; }
    /// The latency below which the given share (0 to 1) of the replies came.
    [[nodiscard]] qint64 Percentile(double share) const;
};

/// Plays many wizards at once on the calling thread's event loop, or on threads of its own;
/// returns when the count is reached or the time is up.
[[nodiscard]] RunResult RunLoad(const RunSettings& settings);

/// One registration, waited for on a local event loop for at most timeoutMs.
LoadClient::Outcome RegisterOnce(
    const Target& target, const std::vector<Bytes>& payloads, int timeoutMs);

} // namespace load
