#include "scheduler/SchedulerLauncher.h"

#include <QCoreApplication>

// Runs at every login: with nothing to show it ends at once, silently.
int main(int argc, char** argv)
{
    if (!SchedulerLauncher::NeedsInterface())
        return 0;
    QCoreApplication app(argc, argv);
    return SchedulerLauncher::RunInterface() < 0 ? 1 : 0;
}
