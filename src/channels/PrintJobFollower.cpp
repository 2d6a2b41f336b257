#include "channels/PrintJobFollower.h"

#include "channels/ChannelProgress.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Pause.h"
#include "platform/PrintSpooler.h"

#include <QStringList>

#include <optional>

namespace channels {

namespace {

using platform::PrintSpooler;
using State = PrintSpooler::JobState;

// The print system is asked every half second; Cancel is heard every tenth.
constexpr int kPumpMilliseconds = 100;
constexpr int kPumpsPerQuery = 5;
// A job the print system does not report for this many queries in a row is taken as gone.
constexpr int kUnknownQueries = 3;

// The print system's words first; a stopped queue's message often says more than the job's
// keywords do, and without either the job's state is the reason.
QString Why(const PrintSpooler::JobStatus& status)
{
    if (!status.reason.isEmpty())
        return status.reason;
    if (!status.queueMessage.isEmpty())
        return status.queueMessage;
    QString why;
    if (status.state == State::Stopped)
        why = QStringLiteral("the print system stopped the job");
    else if (status.state == State::Aborted)
        why = QStringLiteral("the print system aborted the job");
    else if (status.state == State::Canceled)
        why = QStringLiteral("the job was cancelled");
    // A job that no longer prints may still carry the keyword that said it did.
    QStringList keywords = status.reasons.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    keywords.removeAll(QStringLiteral("job-printing"));
    if (keywords.isEmpty())
        return why;
    return why.isEmpty() ? keywords.join(QStringLiteral(", "))
                         : why + QStringLiteral(" (") + keywords.join(QStringLiteral(", ")) + ')';
}

// The verdict on one answer of the print system, when it gives one.
std::optional<FollowedJob> Verdict(const PrintSpooler::JobStatus& status)
{
    switch (status.state) {
    case State::Completed:
        return FollowedJob { PrintOutcome::Printed, {} };
    case State::Canceled:
    case State::Aborted:
    case State::Stopped:
        return FollowedJob { PrintOutcome::Failed, Why(status) };
    case State::Pending:
    case State::Held:
        if (status.queueStopped)
            return FollowedJob { PrintOutcome::QueueStopped, status.queueMessage };
        return std::nullopt;
    case State::Processing:
    case State::Unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

// The job may have finished while Cancel was pressed: then it printed all the same.
FollowedJob CancelJob(const QString& queue, int job)
{
    const bool cancelled = PrintSpooler::Cancel(queue, job);
    const QString why = PrintSpooler::LastMessage();
    if (PrintSpooler::Status(queue, job).state == State::Completed)
        return { PrintOutcome::Printed, {} };
    if (!cancelled)
        return { PrintOutcome::StillQueued, why };
    return { PrintOutcome::Cancelled, {} };
}

} // namespace

FollowedJob FollowPrintJob(const QString& queue, int job, QWidget* owner, const std::string& status)
{
    ChannelProgress progress(owner, status);
    const std::int64_t deadline = platform::Clock::Milliseconds() + kPrintFollowMilliseconds;
    int unknown = 0;
    for (;;) {
        const PrintSpooler::JobStatus now = PrintSpooler::Status(queue, job);
        if (const std::optional<FollowedJob> verdict = Verdict(now)) {
            // A stopped job would print once someone resumes it, after it was reported failed.
            if (now.state == State::Stopped && !PrintSpooler::Cancel(queue, job))
                return { PrintOutcome::StillQueued, verdict->reason };
            return *verdict;
        }
        unknown = now.state == State::Unknown ? unknown + 1 : 0;
        if (unknown >= kUnknownQueries)
            return { PrintOutcome::Lost, {} };
        if (platform::Clock::Milliseconds() >= deadline)
            return { PrintOutcome::StillQueued, Why(now) };
        for (int i = 0; i < kPumpsPerQuery; ++i) {
            platform::EventPump::Pump();
            progress.Dialog().Animate();
            if (*progress.CancelFlag())
                return CancelJob(queue, job);
            platform::Pause::Milliseconds(kPumpMilliseconds);
        }
    }
}

} // namespace channels
