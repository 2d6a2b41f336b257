#include "brevant-load/LoadRun.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace load {

qint64 RunResult::Percentile(double share) const
{
    if (latencyMicros.empty())
        return 0;
    std::vector<qint64> sorted = latencyMicros;
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(std::ceil(share * double(sorted.size()))) - 1;
    return sorted[std::min(at, sorted.size() - 1)];
}

namespace {

class Run : public QObject {
public:
    explicit Run(const RunSettings& settings)
        : m_settings(settings)
    {
    }

    RunResult Go()
    {
        m_clock.start();
        QTimer::singleShot(m_settings.limitMs, &m_loop, &QEventLoop::quit);
        if (m_settings.rate > 0) {
            auto* pacer = new QTimer(this);
            pacer->setInterval(1);
            connect(pacer, &QTimer::timeout, this, [this] { Pace(); });
            pacer->start();
        } else {
            for (int i = 0; i < m_settings.clients; ++i)
                StartOne();
        }
        if (!Finished())
            m_loop.exec();
        m_result.seconds = m_clock.nsecsElapsed() / 1e9;
        return m_result;
    }

private:
    bool Finished() const { return m_result.completed + m_result.failed >= m_settings.count; }

    void Pace()
    {
        // Open loop: registrations start on schedule, as many in flight as that takes, up to
        // the number of clients.
        const double due = m_clock.nsecsElapsed() / 1e9 * m_settings.rate;
        while (m_started < due && m_started < m_settings.count && m_inFlight < m_settings.clients)
            StartOne();
    }

    void StartOne()
    {
        if (m_started >= m_settings.count)
            return;
        ++m_inFlight;
        Attempt(m_settings.firstSerial + m_started++, 0);
    }

    void Attempt(qint64 serial, int attempt)
    {
        auto* client = new LoadClient(
            m_settings.target, RegistrationPayloads(m_settings.product, serial), this);
        auto* timeout = new QTimer(client);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, client,
            [this, client, serial, attempt] { Done(client, {}, serial, attempt); });
        connect(client, &LoadClient::Finished, this,
            [this, client, serial, attempt](
                const LoadClient::Outcome& outcome) { Done(client, outcome, serial, attempt); });
        timeout->start(m_settings.clientTimeoutMs);
        client->Begin();
    }

    void Done(LoadClient* client, const LoadClient::Outcome& outcome, qint64 serial, int attempt)
    {
        client->disconnect(this);
        client->deleteLater();
        if (!outcome.ok && attempt < m_settings.retries) {
            ++m_result.retried;
            Attempt(serial, attempt + 1);
            return;
        }
        --m_inFlight;
        if (outcome.ok) {
            ++m_result.completed;
            m_result.latencyMicros.push_back(outcome.latencyMicros);
            m_result.numbers.push_back(outcome.number);
            m_result.serials.push_back(serial);
            if (m_settings.onCompleted)
                m_settings.onCompleted(m_result.completed);
        } else {
            ++m_result.failed;
            if (m_result.firstError.isEmpty())
                m_result.firstError
                    = outcome.error.isEmpty() ? QStringLiteral("timed out") : outcome.error;
        }
        if (Finished()) {
            m_loop.quit();
            return;
        }
        if (m_settings.rate <= 0)
            StartOne();
    }

    RunSettings m_settings;
    RunResult m_result;
    QEventLoop m_loop;
    QElapsedTimer m_clock;
    qint64 m_started = 0;
    int m_inFlight = 0;
};

} // namespace

RunResult RunLoad(const RunSettings& settings)
{
    if (settings.threads <= 1) {
        Run run(settings);
        return run.Go();
    }
    // Each thread plays its share of the clients, with serials of its own.
    const int threads = std::min(settings.threads, settings.clients);
    std::vector<RunResult> parts(static_cast<std::size_t>(threads));
    std::vector<std::unique_ptr<QThread>> running;
    for (int t = 0; t < threads; ++t) {
        RunSettings share = settings;
        share.threads = 1;
        share.clients = settings.clients / threads + (t < settings.clients % threads ? 1 : 0);
        share.count = settings.count / threads + (t < settings.count % threads ? 1 : 0);
        share.rate = settings.rate / threads;
        share.firstSerial = settings.firstSerial + t * (settings.count / threads + 1);
        running.emplace_back(QThread::create([share, &parts, t] {
            Run run(share);
            parts[static_cast<std::size_t>(t)] = run.Go();
        }));
        running.back()->start();
    }
    RunResult all;
    for (int t = 0; t < threads; ++t) {
        running[static_cast<std::size_t>(t)]->wait();
        const RunResult& part = parts[static_cast<std::size_t>(t)];
        all.completed += part.completed;
        all.failed += part.failed;
        all.retried += part.retried;
        all.seconds = std::max(all.seconds, part.seconds);
        all.latencyMicros.insert(
            all.latencyMicros.end(), part.latencyMicros.begin(), part.latencyMicros.end());
        all.numbers.insert(all.numbers.end(), part.numbers.begin(), part.numbers.end());
        all.serials.insert(all.serials.end(), part.serials.begin(), part.serials.end());
        if (all.firstError.isEmpty())
            all.firstError = part.firstError;
    }
    return all;
}

LoadClient::Outcome RegisterOnce(
    const Target& target, const std::vector<Bytes>& payloads, int timeoutMs)
{
    LoadClient client(target, payloads);
    QEventLoop loop;
    LoadClient::Outcome outcome;
    outcome.error = QStringLiteral("timed out");
    QObject::connect(&client, &LoadClient::Finished, &loop, [&](const LoadClient::Outcome& result) {
        outcome = result;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    client.Begin();
    loop.exec();
    return outcome;
}

} // namespace load
