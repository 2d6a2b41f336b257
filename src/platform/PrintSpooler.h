#pragma once

#include <QString>

namespace platform {

/// The system's print queues, as a job handed to one of them by the printer driver meets them.
/// The driver spools a finished page and keeps no word of the queue's verdict, so the job is
/// checked here before it starts and after it was handed over.
class PrintSpooler {
public:
    /// Whether the queue exists and takes jobs now, and if not, why. It also clears the
    /// verdict LastJobTaken reads, so that verdict cannot be one of an earlier job.
    static bool Accepts(const QString& queue, QString* why);
    /// Whether the print system took the last job this thread handed it since Accepts.
    static bool LastJobTaken();
    /// What the print system said last, for the diagnostic log.
    static QString LastMessage();
};

} // namespace platform
