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
    /// The names the wizard installs this program and its login entry under.
    static constexpr const char* kInstalledName = "Brevant Scheduler";
    static constexpr const char* kLoginEntryName = "brevant-scheduler.desktop";

    /// Whether the run needs the interface: a reminder is due, or test values are set (they
    /// ask for passes, pauses and a closing message).
    [[nodiscard]] static bool NeedsInterface();

    /// Drops the reminders whose wizard program is gone. When none is left, and this is the
    /// copy a wizard installed, it also removes its login entry, its interface program and
    /// itself. True when it removed itself.
    [[nodiscard]] static bool RemoveWhenWizardIsGone();

    /// Where the interface program lives: beside this program, its name followed by "-ui".
    static QString InterfacePath();

    /// Runs the interface program with args and waits for it; its exit code, or -1 when it
    /// could not be run. The program is first written from the resources where this one can
    /// write it, unless the same program is there already. It ends when this program ends.
    [[nodiscard]] static int RunInterface(const QStringList& args = {});
};
