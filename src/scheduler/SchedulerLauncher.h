#pragma once

#include <QString>
#include <QStringList>

/// The scheduler as it starts at every login. It decides from the stored reminders alone,
/// without loading any user-interface library, whether there is anything to show; only then
/// does it run the interface program carried in its resources.
class SchedulerLauncher {
public:
    /// The interface program's resource, ":/PROGRAM/SCHEDULERUI".
    static constexpr const char* kInterfaceResource = "SCHEDULERUI";

    /// Whether the run needs the interface: a reminder is due, or test values are set (they
    /// ask for passes, pauses and a closing message).
    static bool NeedsInterface();

    /// Writes the interface program to a private temporary folder (the system's, else one
    /// beside this program), runs it with args and waits for it; its exit code, or -1 when it
    /// could not be run. The folder is removed afterwards.
    static int RunInterface(const QStringList& args = {});
};
