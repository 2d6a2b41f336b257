#include "scheduler/SchedulerProgram.h"

#include "desktop/DesktopServices.h"

#include <QApplication>

// The scheduler's interface program, run by the scheduler when a reminder is due.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::DesktopServices::Install();
#ifdef BREVANT_EDITION_US
    SchedulerProgram program(SchedulerProgram::Edition::UnitedStates);
#else
    SchedulerProgram program(SchedulerProgram::Edition::International);
#endif
    return program.Run();
}
