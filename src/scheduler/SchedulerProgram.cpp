/*
 * Runs the passes of the scheduler's interface program and turns dialog results into answers for
 * the ReminderRunner. Each pass lets the runner check the reminders, which calls back into Ask for
 * the due ones, then takes up the test values that check has read and pauses. The pass count and
 * pause therefore become known only after the first check.
 */
#include "scheduler/SchedulerProgram.h"

#include "platform/Ansi.h"
#include "platform/Pause.h"
#include "reminders/ReminderRecord.h"
#include "reminders/TestValues.h"
#include "scheduler/ReminderDialog.h"
#include "script/NimStringTable.h"

#include <QApplication>

#include <limits>

namespace {

constexpr std::int64_t kMillisecondsPerMinute = 60000;
constexpr int kQuittingMessage = 1;
constexpr const char* kSchedulerTable = "SCHD";

std::int64_t PauseMilliseconds(std::int64_t minutes)
{
    if (minutes <= 0)
        return 0;
    // The product would overflow above 153722867280912 minutes, so such a pause becomes the
    // longest one instead.
    if (minutes > std::numeric_limits<std::int64_t>::max() / kMillisecondsPerMinute)
        return std::numeric_limits<std::int64_t>::max();
    return minutes * kMillisecondsPerMinute;
}

} // namespace

SchedulerProgram::SchedulerProgram(Edition edition)
    : m_edition(edition)
    , m_beeper([] { QApplication::beep(); })
{
}

QStringList SchedulerProgram::WizardArguments(Edition edition)
{
    // The flag tells nothing to the wizard; the edition has always passed it.
    if (edition == Edition::UnitedStates)
        return { QStringLiteral("/FLAGS=R") };
    return {};
}

ReminderRunner::Answer SchedulerProgram::Ask(const ReminderRecord& record, Edition edition)
{
    ReminderDialog dialog(platform::FromAnsi(record.Text()));
    int result = dialog.Run();
    if (result == QDialog::Accepted)
        return ReminderRunner::Answer::RegisterNow;
    // In the international edition the same button identifier falls through and only postpones.
    if (result == ReminderDialog::kIdNeverRegister && edition == Edition::UnitedStates)
        return ReminderRunner::Answer::NeverRegister;
    // Remind Me Later, Escape, and a dialog that failed alike.
    return ReminderRunner::Answer::RemindLater;
}

int SchedulerProgram::Run()
{
    Edition edition = m_edition;
    // The lambda holds a copy of the edition, not this object.
    ReminderRunner runner([edition](const ReminderRecord& record) { return Ask(record, edition); },
        WizardArguments(edition));
    std::int64_t pauseMinutes = 0;
    std::int64_t passes = 0;
    m_passes = 0;
    m_prompts = 0;
    // The condition comes last, so one pass runs even when passes is 0. With the values "2 3"
    // there are three passes, each followed by a pause of 120000 ms, the last one too; the beeper
    // sounds before the second and third.
    do {
        if (m_passes > 0 && m_beeper)
            m_beeper();
        m_prompts += runner.Check();
        TestValues values(runner.TestValuesText());
        if (values.IsSet()) {
            // A number that is absent keeps the value of the earlier pass, or 0 at the start.
            pauseMinutes = values.Number(0).value_or(pauseMinutes);
            passes = values.Number(1).value_or(passes);
        }
        platform::Pause::Milliseconds(PauseMilliseconds(pauseMinutes));
        ++m_passes;
    } while (m_passes < passes);

    if (m_passes > 1) {
        if (m_beeper)
            m_beeper();
        ReminderDialog message(platform::FromAnsi(
            LookupString("Reminder Scheduler is quitting", kQuittingMessage, kSchedulerTable)));
        // The notice has one button; closing it is all there is to do.
        (void)message.Run();
    }
    return 0;
}
