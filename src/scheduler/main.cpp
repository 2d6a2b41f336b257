#include "platform/CommandLine.h"
#include "scheduler/SchedulerLauncher.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#ifndef BREVANT_EDITION
#define BREVANT_EDITION "intl"
#endif

// Runs at every login: with nothing to show it ends at once, silently.
int main(int argc, char** argv)
{
    const char* slash = std::strrchr(argv[0], '/');
    const std::string program = slash ? slash + 1 : argv[0];
    platform::CommandLine commandLine(program, BREVANT_EDITION,
        "The registration reminder: run at login, it asks about every reminder that is due\n"
        "and starts the wizard again when the customer agrees. With none due it ends at once.");
    if (std::optional<int> status = commandLine.Parse(argc, argv))
        return *status;
    // The file names come from the program's own path, which needs the application object.
    QCoreApplication app(argc, argv);
    // A wizard that was removed leaves nothing behind that runs at every login.
    if (SchedulerLauncher::RemoveWhenWizardIsGone())
        return 0;
    if (!SchedulerLauncher::NeedsInterface())
        return 0;
    // A reminder waits for a desktop session rather than failing in Qt.
    if (!platform::HasWindowSystem()) {
        std::fprintf(stderr, "%s: a reminder is due, but there is no desktop session to show it\n",
            program.c_str());
        return 2;
    }
    return SchedulerLauncher::RunInterface() < 0 ? 1 : 0;
}
