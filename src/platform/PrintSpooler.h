#pragma once

#include <QString>

namespace platform {

/// The system's print queues, as a job handed to one of them by the printer driver meets them.
/// The driver spools a finished page and keeps no word of the queue's verdict, so the job is
/// checked here before it starts, after it was handed over, and while the queue works on it.
class PrintSpooler {
public:
    /// Where a job stands, as the print system reports it.
    enum class JobState {
        Unknown,
        Pending,
        Held,
        Processing,
        Stopped,
        Canceled,
        Aborted,
        Completed
    };

    struct JobStatus {
        JobState state = JobState::Unknown;
        /// Why the job stands there, in the print system's words, and the keywords that say
        /// it; each empty when it gives none.
        QString reason;
        QString reasons;
        /// Whether the job's queue is stopped, and what its state message says.
        bool queueStopped = false;
        QString queueMessage;
    };

    /// Whether the queue exists and takes jobs now, and if not, why. It also clears the
    /// verdict LastJobTaken reads, so that verdict cannot be one of an earlier job.
    [[nodiscard]] static bool Accepts(const QString& queue, QString* why);
    /// Whether the print system took the last job this thread handed it since Accepts.
    [[nodiscard]] static bool LastJobTaken();
    /// What the print system said last, for the diagnostic log.
    static QString LastMessage();

    /// The highest id of this user's jobs on the queue, 0 when there are none: jobs handed over
    /// later have higher ids.
    [[nodiscard]] static int NewestJob(const QString& queue);
    /// The id of this user's job with that title handed over after the job `after`, the newest
    /// when there are several; 0 when there is none.
    [[nodiscard]] static int FindJob(const QString& queue, const QString& title, int after);
    /// The job's state and its queue's, asked of the print system now.
    [[nodiscard]] static JobStatus Status(const QString& queue, int job);
    /// Asks the print system to cancel the job; false when it refused.
    [[nodiscard]] static bool Cancel(const QString& queue, int job);
};

} // namespace platform
