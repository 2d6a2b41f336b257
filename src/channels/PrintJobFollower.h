#pragma once

#include <QString>

#include <string>

class QWidget;

namespace channels {

/// What became of a print job that the print system took.
enum class PrintOutcome {
    Printed,
    /// Aborted, cancelled or stopped by the print system; the reason says why.
    Failed,
    /// Waiting on a stopped queue; the reason is the queue's state message.
    QueueStopped,
    /// Still queued or printing when the time to follow it ran out.
    StillQueued,
    /// Cancelled by the person, with the progress dialog's Cancel.
    Cancelled,
    /// The print system no longer reports the job.
    Lost,
};

struct FollowedJob {
    PrintOutcome outcome;
    QString reason;
};

/// How long a job is followed before the person is told it is still queued.
inline constexpr int kPrintFollowMilliseconds = 120000;

/// Follows the job until the print system says how it ended, or the time runs out, under the
/// progress dialog whose Cancel cancels the job.
FollowedJob FollowPrintJob(
    const QString& queue, int job, QWidget* owner, const std::string& status);

} // namespace channels
