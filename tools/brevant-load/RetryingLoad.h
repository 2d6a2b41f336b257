#pragma once

#include "brevant-load/LoadClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <vector>

namespace load {

/// A reply a client received: the registration it sent and the number it was given.
struct Acknowledged {
    qint64 serial = 0;
    qint64 number = 0;
    /// Since the load began.
    qint64 atMs = 0;
    /// When the answered attempt began, in milliseconds since the epoch (UTC): a row stored
    /// before then was stored by an earlier attempt, and this one was recognised as its retry.
    qint64 attemptBeganUtcMs = 0;
};

/// Wizards whose users try again: each client registers one serial after another and resends a
/// registration that got no reply, after a pause, until it is answered. What was answered is
/// recorded, so a fault run can be checked against the database.
class RetryingLoad : public QObject {
    Q_OBJECT
public:
    struct Settings {
        Target target;
        int clients = 8;
        QString product = QStringLiteral("FLTS");
        /// Client i registers serials firstSerial + i, + clients, + 2 clients, ...
        qint64 firstSerial = 0;
        int retryPauseMs = 50;
        int attemptTimeoutMs = 20000;
        /// A registration given up after this many attempts counts as abandoned.
        int maxAttempts = 1000;
    };

    explicit RetryingLoad(Settings settings, QObject* parent = nullptr);
    ~RetryingLoad() override;

    void Start();
    /// No new registrations; each client still retries its own until answered. Drained follows
    /// once every client is idle.
    void Drain();
    bool drained() const { return m_draining && m_busy == 0; }

    const std::vector<Acknowledged>& acknowledged() const { return m_acknowledged; }
    qint64 attempts() const { return m_attempts; }
    qint64 failures() const { return m_failures; }
    qint64 abandoned() const { return m_abandoned; }
    /// Registrations still waiting for a reply.
    int unanswered() const { return m_busy; }
    /// "attempts N failed attempts N unanswered N abandoned N".
    QString Line() const;

signals:
    void Drained();

private:
    struct Slot {
        qint64 serial = 0;
        int attempts = 0;
        qint64 attemptBeganUtcMs = 0;
        LoadClient* client = nullptr;
        bool busy = false;
    };

    void Attempt(std::size_t index);
    void Finished(std::size_t index, const LoadClient::Outcome& outcome);
    void Idle(std::size_t index);

    Settings m_settings;
    std::vector<Slot> m_slots;
    std::vector<Acknowledged> m_acknowledged;
    QElapsedTimer m_clock;
    qint64 m_attempts = 0;
    qint64 m_failures = 0;
    qint64 m_abandoned = 0;
    int m_busy = 0;
    bool m_draining = false;
};

} // namespace load
