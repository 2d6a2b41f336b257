#include "brevant-load/RetryingLoad.h"

#include <QDateTime>
#include <QTimer>

namespace load {

RetryingLoad::RetryingLoad(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_slots(static_cast<std::size_t>(std::max(1, m_settings.clients)))
{
}

RetryingLoad::~RetryingLoad() = default;

void RetryingLoad::Start()
{
    m_clock.start();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].serial = m_settings.firstSerial + qint64(i);
        m_slots[i].busy = true;
        ++m_busy;
        Attempt(i);
    }
}

void RetryingLoad::Drain()
{
    m_draining = true;
    if (m_busy == 0)
        emit Drained();
}

void RetryingLoad::Attempt(std::size_t index)
{
    Slot& slot = m_slots[index];
    ++slot.attempts;
    ++m_attempts;
    slot.attemptBeganUtcMs = QDateTime::currentMSecsSinceEpoch();
    slot.client = new LoadClient(
        m_settings.target, RegistrationPayloads(m_settings.product, slot.serial), this);
    LoadClient* client = slot.client;
    auto* timeout = new QTimer(client);
    timeout->setSingleShot(true);
    // Whichever comes first ends the attempt; the other then finds its client replaced.
    connect(timeout, &QTimer::timeout, this, [this, index, client] {
        if (m_slots[index].client == client)
            Finished(index, {});
    });
    connect(client, &LoadClient::Finished, this,
        [this, index, client](const LoadClient::Outcome& outcome) {
            if (m_slots[index].client == client)
                Finished(index, outcome);
        });
    timeout->start(m_settings.attemptTimeoutMs);
    client->Begin();
}

void RetryingLoad::Finished(std::size_t index, const LoadClient::Outcome& outcome)
{
    Slot& slot = m_slots[index];
    slot.client->disconnect(this);
    slot.client->deleteLater();
    slot.client = nullptr;
    if (outcome.ok) {
        m_acknowledged.push_back(
            { slot.serial, outcome.number, m_clock.elapsed(), slot.attemptBeganUtcMs });
        slot.serial += qint64(m_slots.size());
        slot.attempts = 0;
        if (m_draining)
            Idle(index);
        else
            Attempt(index);
        return;
    }
    ++m_failures;
    if (slot.attempts >= m_settings.maxAttempts) {
        ++m_abandoned;
        Idle(index);
        return;
    }
    QTimer::singleShot(m_settings.retryPauseMs, this, [this, index] { Attempt(index); });
}

QString RetryingLoad::Line() const
{
    return QStringLiteral("attempts %1 failed attempts %2 unanswered %3 abandoned %4")
        .arg(m_attempts)
        .arg(m_failures)
        .arg(m_busy)
        .arg(m_abandoned);
}

void RetryingLoad::Idle(std::size_t index)
{
    m_slots[index].busy = false;
    --m_busy;
    if (m_draining && m_busy == 0)
        emit Drained();
}

} // namespace load
